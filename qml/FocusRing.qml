// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Templates as T
import Brindlecot.Station

// The Material 3 focus indicator: a ring in the secondary colour just
// outside a control, shown while the keyboard has brought focus to it. Put
// it inside the control's background and give it the control and its shape.
Rectangle {
    id: ring

    required property T.Control control
    property real controlRadius: 0

    objectName: "focusRing"
    visible: ring.control.visualFocus === true
    anchors.fill: parent
    anchors.margins: -(Theme.focusRingOffset + Theme.focusRingWidth)
    radius: ring.controlRadius + Theme.focusRingOffset + Theme.focusRingWidth
    color: "transparent"
    border.width: Theme.focusRingWidth
    border.color: Theme.secondary
}
