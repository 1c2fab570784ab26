// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The band over the whole screen, for a station left facing the room: the
// state word as large as the screen allows, the detail and the last card
// beneath it. The window goes full screen while it shows and comes back as
// it was.
Popup {
    id: hall

    required property StationStatus status
    property int visibilityBefore: Window.Windowed

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        const window = hall.parent.Window.window;
        hall.visibilityBefore = window.visibility;
        window.showFullScreen();
    }
    onAboutToHide: {
        const window = hall.parent.Window.window;
        if (hall.visibilityBefore === Window.Maximized)
            window.showMaximized();
        else
            window.showNormal();
    }

    background: Rectangle {
        objectName: "hallFill"
        color: Theme.bandFill(hall.status.tone)
    }

    contentItem: Item {
        Accessible.role: Accessible.StatusBar
        Accessible.name: hall.status.word + ". " + hall.status.text
                         + (hall.status.lastCard !== "" ? ". " + hall.status.lastCard : "")

        // Any click comes back to the window, as Escape and F11 do.
        TapHandler {
            onTapped: hall.close()
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.spacingExtraLarge
            spacing: Theme.spacingLarge

            Item {
                Layout.fillHeight: true
            }
            Label {
                objectName: "hallWord"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: hall.status.symbol + " " + hall.status.word
                color: Theme.onBandFill(hall.status.tone)
                font: Theme.hallWordFont(hall.width, hall.height)
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.headlineLarge.pixelSize
            }
            Label {
                objectName: "hallDetail"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: hall.status.text
                color: Theme.onBandFill(hall.status.tone)
                font: Theme.statusWordFont(hall.width, hall.height / 2.5)
            }
            Label {
                objectName: "hallLastCard"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: hall.status.lastCard
                color: Theme.onBandFill(hall.status.tone)
                font: Theme.statusWordFont(hall.width, hall.height / 2.5)
            }
            Item {
                Layout.fillHeight: true
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Press Escape or F11, or click, to return")
                color: Theme.onBandFill(hall.status.tone)
                font: Theme.bodyLarge
            }
        }
    }
}
