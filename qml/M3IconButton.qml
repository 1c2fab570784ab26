// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brindlecot.Station

// A Material 3 standard icon button: a 40 px round target with a 24 px icon
// and a tooltip that says what it does. Give it `icon.source`, or a `glyph`
// (one character drawn in the label's font) where no image is at hand.
ToolButton {
    id: control

    property string toolTipText
    property string glyph
    property color contentColor: Theme.onSurfaceVariant

    readonly property color effectiveColor: enabled ? contentColor : Theme.disabledContent

    implicitWidth: 48
    implicitHeight: 48
    padding: Theme.spacingMedium
    display: AbstractButton.IconOnly
    icon.width: 24
    icon.height: 24
    icon.color: effectiveColor
    Accessible.name: toolTipText

    ToolTip.visible: hovered && toolTipText.length > 0
    ToolTip.delay: 500
    ToolTip.text: toolTipText

    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24
        TintedIcon {
            anchors.centerIn: parent
            visible: control.glyph.length === 0 && String(control.icon.source) !== ""
            width: control.icon.width
            height: control.icon.height
            source: control.icon.source
            color: control.effectiveColor
        }
        Text {
            anchors.centerIn: parent
            visible: control.glyph.length > 0
            text: control.glyph
            font: Theme.iconGlyph
            color: control.effectiveColor
        }
    }

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // The round target sits in the middle of the button, wherever the
    // button is laid out: hover, press and focus are drawn on it alone.
    background: Item {
        implicitWidth: 40
        implicitHeight: 40

        Item {
            anchors.centerIn: parent
            width: 40
            height: 40

            Rectangle {
                objectName: "stateLayer"
                anchors.fill: parent
                radius: width / 2
                color: control.effectiveColor
                opacity: Theme.stateLayerOpacity(control.enabled, control.down, control.hovered || control.visualFocus)
            }
            FocusRing {
                control: control
                controlRadius: 20
            }
        }
    }
}
