// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brindlecot.Station

// The title bar of a screen: the title on the left and the screen's icon
// buttons (children of this item) on the right. The bar is drawn in
// `barColor`, the inverse primary of the scheme unless a screen chooses
// another role.
ToolBar {
    id: control

    property string title
    // With `lead` set, the title is `lead` then `name`: a long name is
    // shortened in its middle, the lead kept whole, and the whole title
    // shows in a tooltip.
    property string lead
    property string name
    property color barColor: Theme.inversePrimary
    property color contentColor: Theme.onPrimaryContainer
    default property alias actions: actionRow.data
    // Buttons before the title: a full-screen view's close button sits
    // there, as Material's full-screen dialogs put it, away from the
    // buttons at the right end of the screen underneath.
    property alias leadingActions: leadingRow.data

    implicitHeight: 64
    Material.elevation: 0
    Material.foreground: contentColor

    background: Rectangle {
        color: control.barColor
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: leadingRow.children.length > 0 ? Theme.spacingExtraSmall : Theme.spacingLarge
        anchors.rightMargin: Theme.spacingExtraSmall
        spacing: Theme.spacingExtraSmall

        Row {
            id: leadingRow
            spacing: 0
            Layout.alignment: Qt.AlignVCenter
        }

        // The lead ends in its own space: no spacing between the two, so
        // a title that fits is never shortened.
        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            // A title may hold a user's name from the service: drawn as written.
            Label {
                objectName: "titleLead"
                visible: control.lead !== ""
                textFormat: Text.PlainText
                text: control.lead
                font: Theme.titleLarge
                color: control.contentColor
                verticalAlignment: Text.AlignVCenter
            }
            Label {
                id: titleText
                objectName: "titleText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: control.lead !== "" ? control.name : control.title
                elide: control.lead !== "" ? Text.ElideMiddle : Text.ElideRight
                font: Theme.titleLarge
                color: control.contentColor
                verticalAlignment: Text.AlignVCenter

                HoverHandler {
                    id: titleHover
                }
                ToolTip.visible: titleHover.hovered && titleText.truncated
                ToolTip.delay: 500
                ToolTip.text: control.title
            }
        }

        Row {
            id: actionRow
            spacing: 0
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
