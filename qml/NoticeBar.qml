import QtQuick
import QtQuick.Controls
import Brindlecot.Station

// The notice on show at the bottom of the window, from `Notices` (which
// keeps the order and the durations). Each colour is a named colour of the
// theme. A tap does not end a notice: it stays for its whole duration.
Rectangle {
    id: bar

    readonly property color textColour: Notices.colour === "orange" ? Theme.onOrange
        : Notices.colour === "green" ? Theme.onGreen
        : Notices.colour === "red" ? Theme.onRed
        : Theme.onBlue

    visible: Notices.visible
    color: Notices.colour === "orange" ? Theme.orange
         : Notices.colour === "green" ? Theme.green
         : Notices.colour === "red" ? Theme.red
         : Theme.blue
    radius: 4
    implicitHeight: label.implicitHeight + 28
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: 8

    // Game and printer names and error texts from outside: drawn as written.
    Label {
        id: label
        objectName: "noticeText"
        anchors.fill: parent
        anchors.margins: 14
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: bar.textColour
        text: Notices.text
    }

    // Taps on a notice stop here: they neither end it early nor reach the
    // screen beneath it.
    MouseArea {
        objectName: "noticeTapArea"
        anchors.fill: parent
    }
}
