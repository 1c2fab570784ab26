// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The home screen's first line, sized to be read from across the hall: the
// whole band takes the colour of the state, so a glance tells whether cards
// sent now will print. Texts come from `status` ready to show.
Rectangle {
    id: band

    required property StationStatus status

    color: Theme.toneContainer(band.status.tone)
    implicitHeight: column.implicitHeight + 2 * Theme.spacingLarge

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.spacingExtraLarge
        anchors.rightMargin: Theme.spacingExtraLarge
        spacing: Theme.spacingExtraSmall

        // Printer names and server words come from outside: drawn as written.
        Label {
            objectName: "statusLine"
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: band.status.text
            color: Theme.onToneContainer(band.status.tone)
            font: Theme.headlineLarge
        }
        Label {
            objectName: "lastCardLine"
            visible: band.status.lastCard !== ""
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: band.status.lastCard
            color: Theme.onToneContainer(band.status.tone)
            font: Theme.bodyExtraLarge
        }
        // Cards that may not have printed stay said until someone acts.
        RowLayout {
            visible: band.status.offersPrintHere
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.spacingSmall
            M3Button {
                objectName: "printDoubtfulHere"
                text: qsTr("Print here")
                onClicked: band.status.printDoubtfulHere()
            }
            M3Button {
                objectName: "dismissDoubtful"
                variant: "text"
                text: qsTr("Let be")
                onClicked: band.status.dismissDoubtful()
            }
        }
    }
}
