import QtQuick
import QtQuick.Controls

// The notice on show at the bottom of the window, from `noticeQueue` (a
// NoticeQueue, which keeps the order and the durations). A tap dismisses it.
Rectangle {
    id: bar

    required property var noticeQueue

    readonly property var colours: ({
        "orange": "#E65100",
        "green": "#2E7D32",
        "red": "#C62828",
        "blue": "#1565C0"
    })

    visible: noticeQueue.visible
    color: colours[noticeQueue.colour] || "#323232"
    radius: 4
    implicitHeight: label.implicitHeight + 28
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: 8

    Label {
        id: label
        objectName: "noticeText"
        anchors.fill: parent
        anchors.margins: 14
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: "white"
        text: bar.noticeQueue.text
        textFormat: Text.PlainText
    }

    TapHandler {
        onTapped: bar.noticeQueue.dismiss()
    }
}
