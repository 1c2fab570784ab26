// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Templates as T
import Brindlecot.Station

// The Material 3 focus indicator: a ring in the secondary colour just
// outside a control, shown while the keyboard has brought focus to it. Put
// it inside the control's background and give it the control and its shape.
// Where the control meets the window's edge (the title bar's last button)
// the ring comes inside the control on that side rather than being cut off.
Rectangle {
    id: ring

    required property T.Control control
    property real controlRadius: 0

    readonly property real reach: Theme.focusRingOffset + Theme.focusRingWidth
    property real leftReach: reach
    property real topReach: reach
    property real rightReach: reach
    property real bottomReach: reach

    // Looked at when the ring shows, once the page has scrolled the control
    // into view, and when the window is resized while it shows.
    function fitInWindow() {
        const box = ring.parent as Item;
        const window = ring.control.Window.window;
        if (!ring.visible || !box || !window)
            return;
        const at = box.mapToItem(null, 0, 0);
        ring.leftReach = Math.min(ring.reach, at.x);
        ring.topReach = Math.min(ring.reach, at.y);
        ring.rightReach = Math.min(ring.reach, window.width - at.x - box.width);
        ring.bottomReach = Math.min(ring.reach, window.height - at.y - box.height);
    }
    onVisibleChanged: fitLater.restart()
    Timer {
        id: fitLater
        interval: 0
        onTriggered: ring.fitInWindow()
    }
    Connections {
        target: ring.visible ? ring.control.Window.window : null
        function onWidthChanged() {
            ring.fitInWindow();
        }
        function onHeightChanged() {
            ring.fitInWindow();
        }
    }

    objectName: "focusRing"
    visible: ring.control.visualFocus === true
    anchors.fill: parent
    anchors.leftMargin: -ring.leftReach
    anchors.topMargin: -ring.topReach
    anchors.rightMargin: -ring.rightReach
    anchors.bottomMargin: -ring.bottomReach
    radius: ring.controlRadius + Theme.focusRingOffset + Theme.focusRingWidth
    color: "transparent"
    border.width: Theme.focusRingWidth
    border.color: Theme.secondary
}
