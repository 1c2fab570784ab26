import QtQuick
import QtQuick.Controls
// IconLabel (icon and label drawn together) is only public in the style kit.
import QtQuick.Controls.impl
import QtQuick.Controls.Material
// Ripple, the Material press feedback, has no public type in Qt 6.4.
import QtQuick.Controls.Material.impl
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
    readonly property bool hasIcon: String(icon.source) !== "" || icon.name !== ""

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

    font.capitalization: Font.MixedCase
    font.pixelSize: 14
    font.weight: Font.Medium
    font.letterSpacing: 0.1

    icon.width: 18
    icon.height: 18
    icon.color: labelColor

    Material.elevation: 0

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.labelColor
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
        Ripple {
            clipRadius: height / 2
            width: parent.width
            height: parent.height
            pressed: control.pressed
            anchor: control
            active: control.enabled && control.down
            color: Theme.withOpacity(control.labelColor, Theme.pressedStateOpacity)
        }
        FocusRing {
            control: control
            controlRadius: control.height / 2
        }
    }
}
