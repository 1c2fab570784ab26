// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brindlecot.Station

// A Material 3 common button: pill-shaped, label in sentence case, optional
// leading icon. `variant` picks the emphasis:
//   "filled" (raised, the default), "tonal", "outlined", "text" (flat).
// A button with no action should be given `enabled: false`.
Button {
    id: control

    property string variant: "filled"

    readonly property bool filledLike: variant === "filled" || variant === "tonal"
    readonly property color containerColor: {
        if (!enabled)
            return filledLike ? Theme.disabledContainer : "transparent";
        if (variant === "filled")
            return Theme.primary;
        return variant === "tonal" ? Theme.secondaryContainer : "transparent";
    }
    readonly property color labelColor: {
        if (!enabled)
            return Theme.disabledContent;
        if (variant === "filled")
            return Theme.onPrimary;
        return variant === "tonal" ? Theme.onSecondaryContainer : Theme.primary;
    }
    readonly property bool hasIcon: String(icon.source) !== ""

    implicitHeight: 40
    topInset: 0
    bottomInset: 0
    leftPadding: {
        if (variant === "text")
            return Theme.spacingMedium;
        return hasIcon ? Theme.spacingLarge : Theme.spacingExtraLarge;
    }
    rightPadding: variant === "text" ? Theme.spacingMedium : Theme.spacingExtraLarge
    spacing: Theme.spacingSmall

    font: Theme.labelLarge

    icon.width: Theme.buttonIconSize
    icon.height: Theme.buttonIconSize
    icon.color: labelColor

    Material.elevation: 0

    contentItem: ButtonContent {
        text: control.text
        font: control.font
        color: control.labelColor
        iconSource: control.icon.source
        iconSize: control.icon.width
        iconColor: control.icon.color
        spacing: control.spacing
    }

    // Return and Enter press a focused button, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: height / 2
        color: control.containerColor
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: control.enabled ? Theme.outline : Theme.disabledContainer

        // Hover and keyboard focus tint the button itself.
        Rectangle {
            objectName: "stateLayer"
            anchors.fill: parent
            radius: parent.radius
            color: control.labelColor
            // The press shows as the ripple below, not as a layer.
            opacity: control.down ? 0 : Theme.stateLayerOpacity(control.enabled, false, control.hovered || control.visualFocus)
        }
        PressRipple {
            anchors.fill: parent
            clipRadius: height / 2
            pressed: control.enabled && control.down
            origin: Qt.point(control.pressX, control.pressY)
            color: Theme.withOpacity(control.labelColor, Theme.pressedStateOpacity)
        }
        FocusRing {
            control: control
            controlRadius: control.height / 2
        }
    }
}
