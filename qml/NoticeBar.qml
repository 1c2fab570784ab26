// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import Brindlecot.Station

// The notice on show at the bottom of the window, from `Notices` (which
// keeps the order and the durations), in the shades of its tone, titled with
// the games it is about. A tap does not end a notice: it stays for its whole
// duration.
Rectangle {
    id: bar

    readonly property color contentColor: Theme.onTone(Notices.tone)

    visible: Notices.visible
    color: Theme.tone(Notices.tone)
    radius: Theme.radiusSmall
    implicitHeight: lines.implicitHeight + 2 * Theme.noticePadding
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: Theme.spacingSmall

    Column {
        id: lines
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: Theme.noticePadding
        spacing: Theme.listLineSpacing

        // The game the notice is about, above the service's own words,
        // which are kept as they are.
        Label {
            objectName: "noticeTitle"
            visible: Notices.title !== ""
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: bar.contentColor
            font: Theme.bodyLargeEmphasized
            text: Notices.title
        }
        // Game and printer names and error texts from outside: drawn as written.
        Label {
            objectName: "noticeText"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: bar.contentColor
            text: Notices.text
        }
    }

    // Taps on a notice stop here: they neither end it early nor reach the
    // screen beneath it.
    MouseArea {
        objectName: "noticeTapArea"
        anchors.fill: parent
    }
}
