// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import Brindlecot.Station

// The notice on show at the bottom of the window, from `Notices` (which
// keeps the order and the durations), in the shades of its tone. A tap does not end a notice: it stays for its whole duration.
Rectangle {
    id: bar

    readonly property color contentColor: Theme.onTone(Notices.tone)

    visible: Notices.visible
    color: Theme.tone(Notices.tone)
    radius: Theme.radiusSmall
    implicitHeight: label.implicitHeight + 2 * label.anchors.margins
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: Theme.spacingSmall

    // Game and printer names and error texts from outside: drawn as written.
    Label {
        id: label
        objectName: "noticeText"
        anchors.fill: parent
        anchors.margins: Theme.noticePadding
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: bar.contentColor
        text: Notices.text
    }

    // Taps on a notice stop here: they neither end it early nor reach the
    // screen beneath it.
    MouseArea {
        objectName: "noticeTapArea"
        anchors.fill: parent
    }
}
