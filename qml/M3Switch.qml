// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import Brindlecot.Station

// A Material 3 switch: a 52 by 32 px track with a round thumb that grows and
// moves to the end when on. Qt 6.4's Material style draws the Material 2
// switch, whose thumb our scheme's colours left invisible. Its `text` is not
// drawn (the card's label says it) but names it to a screen reader.
Switch {
    id: control

    padding: Theme.spacingExtraSmall
    spacing: 0
    // The style sizes the control by its own, narrower indicator: the track
    // would hang outside and only its first pixels take a click.
    implicitWidth: control.leftPadding + control.rightPadding + control.implicitIndicatorWidth
    implicitHeight: control.topPadding + control.bottomPadding + control.implicitIndicatorHeight
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: control.text

    Keys.onReturnPressed: {
        control.toggle();
        control.toggled();
    }
    Keys.onEnterPressed: {
        control.toggle();
        control.toggled();
    }

    indicator: Rectangle {
        objectName: "switchTrack"
        implicitWidth: 52
        implicitHeight: 32
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: {
            if (!control.enabled)
                return Theme.disabledContainer;
            return control.checked ? Theme.primary : Theme.surfaceContainerHighest;
        }
        border.width: control.checked ? 0 : 2
        border.color: control.enabled ? Theme.outline : Theme.disabledContent

        Rectangle {
            objectName: "switchThumb"
            readonly property int size: control.down ? 28 : (control.checked ? 24 : 16)
            width: size
            height: size
            radius: size / 2
            x: control.checked ? parent.width - width - (parent.height - height) / 2 : (parent.height - height) / 2
            anchors.verticalCenter: parent.verticalCenter
            color: !control.enabled ? Theme.disabledContent : control.checked ? Theme.onPrimary : Theme.outline
            Behavior on x  {
                NumberAnimation {
                    duration: 100
                }
            }

            // Hover, press and focus: a halo round the thumb.
            Rectangle {
                z: -1
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: 20
                color: control.checked ? Theme.primary : Theme.onSurface
                opacity: Theme.stateLayerOpacity(control.enabled, control.down, control.hovered || control.visualFocus)
            }
        }
        FocusRing {
            control: control
            controlRadius: 16
        }
    }

    contentItem: Item {
    }
}
