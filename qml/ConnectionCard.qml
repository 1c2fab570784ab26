// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The home screen's "Live Connection Status" card: the status line with its
// icon, the reason when print requests cannot arrive, when the last one did,
// and "Reconnect Now" (or signing in again) while not receiving. It only
// shows `connection` and forwards the buttons.
M3Card {
    id: card

    required property ConnectionState connection

    // The service refused the sign-in; the page leaves for the login screen.
    signal signInAgainRequested

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingMedium

        // Wraps on a narrow window: an unwrapped title would widen the
        // card's whole column past the window's edge.
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("Live Connection Status")
            font: Theme.headlineMedium
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall

            // Check in a circle when connected, an error mark otherwise.
            Rectangle {
                objectName: "connectionIcon"
                Layout.alignment: Qt.AlignTop
                implicitWidth: 22
                implicitHeight: 22
                radius: 11
                color: card.connection.isConnected ? Theme.green : Theme.red
                Text {
                    anchors.centerIn: parent
                    text: card.connection.isConnected ? "\u2714" : "!"
                    color: card.connection.isConnected ? Theme.onGreen : Theme.onRed
                    font: Theme.badgeGlyph
                }
            }
            // May carry a server's error message: drawn as written.
            Label {
                objectName: "connectionStatus"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: card.connection.connectionStatus
            }
        }

        // The server's own words for why nothing can arrive.
        Label {
            objectName: "connectionReason"
            Layout.fillWidth: true
            visible: !card.connection.isConnected && card.connection.reason !== ""
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: card.connection.reason
            color: Theme.red
        }

        // Said whatever the status: a green "Connected" may still be one
        // that anyone on the network can read.
        Repeater {
            model: card.connection.cleartextWarnings
            delegate: Label {
                required property string modelData
                objectName: "cleartextWarning"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: modelData
                color: Theme.orange
            }
        }

        // When the station tries again by itself, counting down.
        Label {
            objectName: "nextTry"
            Layout.fillWidth: true
            visible: !card.connection.isConnected && card.connection.nextTry !== ""
            textFormat: Text.PlainText
            text: card.connection.nextTry
        }

        // Staff glance at this to see that requests reach the station.
        Label {
            objectName: "lastPrintRequest"
            Layout.fillWidth: true
            visible: card.connection.lastPrintRequest !== ""
            textFormat: Text.PlainText
            text: card.connection.lastPrintRequest
        }

        M3Button {
            objectName: "signInAgain"
            visible: card.connection.signInRefused
            Layout.fillWidth: true
            text: qsTr("Sign in again")
            onClicked: card.signInAgainRequested()
        }

        // The label is the action's name alone; the circular arrows are
        // drawn beside it, as the other buttons draw their icons.
        M3Button {
            id: reconnectButton
            objectName: "reconnectNow"
            visible: !card.connection.isConnected || card.connection.offersReconnect
            Layout.fillWidth: true
            text: qsTr("Reconnect Now")
            leftPadding: Theme.spacingLarge + Theme.buttonIconSize + Theme.spacingSmall
            // A second press while the first try runs would only start over.
            enabled: !card.connection.reconnectUnderway
            onClicked: card.connection.reconnectNow()

            Text {
                objectName: "reconnectIcon"
                x: Theme.spacingLarge
                width: Theme.buttonIconSize
                visible: !card.connection.reconnectUnderway
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: "\u27F3"
                font: Theme.buttonIconGlyph
                color: reconnectButton.labelColor
            }
            // The press is being worked on: a spinner where the arrows were,
            // centred on their place.
            BusyIndicator {
                objectName: "reconnectWorking"
                x: Theme.spacingLarge + (Theme.buttonIconSize - width) / 2
                width: 30
                height: 30
                anchors.verticalCenter: parent.verticalCenter
                visible: card.connection.reconnectUnderway
                running: visible
            }
        }
    }
}
