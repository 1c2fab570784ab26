import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The home screen's "Live Connection Status" card: the status line with its
// icon, and "Reconnect Now" while not connected. It only shows `connection`
// and forwards the button.
M3Card {
    id: card

    required property ConnectionSupervisor connection

    ColumnLayout {
        width: parent.width
        spacing: 12

        // Wraps on a narrow window: an unwrapped title would widen the
        // card's whole column past the window's edge.
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Live Connection Status"
            font.pointSize: 20
            font.bold: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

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
                    font.pixelSize: 14
                    font.bold: true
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

        // The label is the action's name alone; the circular arrows are
        // drawn beside it, as the other buttons draw their icons.
        M3Button {
            id: reconnectButton
            objectName: "reconnectNow"
            visible: !card.connection.isConnected
            Layout.fillWidth: true
            text: "Reconnect Now"
            leftPadding: 16 + 18 + 8
            onClicked: card.connection.reconnectNow()

            Text {
                objectName: "reconnectIcon"
                x: 16
                width: 18
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: "\u27F3"
                font.pixelSize: 18
                color: reconnectButton.labelColor
            }
        }
    }
}
