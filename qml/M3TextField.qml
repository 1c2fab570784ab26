// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brindlecot.Station

// A Material 3 filled text field: a tinted container with rounded top
// corners, an active indicator along the bottom, and a `label` that sits in
// the field while it is empty and moves up once it has focus or text.
// `errorText` (when not empty) colours the field and shows below it.
TextField {
    id: control

    property string label
    property string errorText
    // Coloured as in error, with the message shown on another field.
    property bool marked: false
    // Keeps the room of the supporting line whether or not it shows, so
    // that a message never moves what is below the field.
    property bool reservesSupportingLine: false
    readonly property bool hasError: errorText.length > 0 || marked
    readonly property bool showsSupportingLine: errorText.length > 0 || reservesSupportingLine
    readonly property bool floated: activeFocus || length > 0 || preeditText.length > 0

    implicitHeight: 56 + (showsSupportingLine ? errorLine.lineHeight + Theme.spacingExtraSmall : 0)
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    topPadding: label.length > 0 ? Theme.spacingExtraLarge : Theme.spacingLarge
    // Room below for the supporting line, when there is one.
    readonly property real supportingLineRoom: showsSupportingLine ? errorLine.lineHeight + Theme.spacingExtraSmall : 0
    bottomPadding: (label.length > 0 ? Theme.spacingSmall : Theme.spacingLarge) + supportingLineRoom
    verticalAlignment: TextInput.AlignVCenter

    font: Theme.bodyLarge
    color: enabled ? Theme.onSurface : Theme.disabledContent
    selectionColor: Theme.primary
    selectedTextColor: Theme.onPrimary
    placeholderTextColor: Theme.onSurfaceVariant
    Material.accent: hasError ? Theme.error : Theme.primary

    Accessible.name: label

    // The container, the indicator and the label are drawn behind the
    // text; they need no ids, so the style can still defer creating them.
    background: Item {
        implicitWidth: 240
        implicitHeight: 56

        Rectangle {
            width: parent.width
            height: 56
            radius: Theme.radiusSmall
            color: control.enabled ? Theme.surfaceContainerHighest : Theme.disabledFieldContainer
            // Square off the bottom corners under the indicator.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: control.activeFocus ? 2 : 1
                color: control.hasError ? Theme.error : control.activeFocus ? Theme.primary : Theme.onSurfaceVariant
            }
        }

        Text {
            x: Theme.spacingLarge
            y: control.floated ? Theme.spacingSmall : (56 - height) / 2
            visible: control.label.length > 0
            text: control.label
            font: control.floated ? Theme.bodySmall : Theme.bodyLarge
            color: control.hasError ? Theme.error : control.activeFocus ? Theme.primary : Theme.onSurfaceVariant
            Behavior on y  {
                NumberAnimation {
                    duration: 100
                }
            }
        }
    }

    // Below the container, inside the field's own height.
    Text {
        id: errorLine
        objectName: "supportingText"
        // One line's room: a longer message runs on below the field.
        readonly property real lineHeight: font.pixelSize + Theme.spacingExtraSmall
        x: Theme.spacingLarge
        y: 56 + Theme.spacingExtraSmall
        width: control.width - 2 * Theme.spacingLarge
        visible: control.errorText.length > 0
        text: control.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.error
    }
}
