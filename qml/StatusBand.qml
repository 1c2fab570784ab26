// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The home screen's first line, read from the door: the state in one word
// of capitals with its sign on a solid fill, the detail smaller beneath it
// and the last card below that. Its height follows the window's size only,
// never the texts, so the cards below stay where they were. Texts come from
// `status` ready to show.
Rectangle {
    id: band

    required property StationStatus status
    // The window the band stands in: the word grows with it.
    property real windowWidth: width
    property real windowHeight: 700
    signal hallViewRequested

    readonly property font wordFont: Theme.statusWordFont(band.windowWidth, band.windowHeight)
    readonly property font detailFont: Theme.statusDetailFont(band.windowWidth, band.windowHeight)
    readonly property color ink: Theme.onBandFill(band.status.tone)

    color: Theme.bandFill(band.status.tone)
    // The detail's line keeps room for "Print here" whether it shows or not.
    readonly property real detailRowHeight: Math.max(detailMetrics.height, printHere.implicitHeight)
    implicitHeight: wordMetrics.height + band.detailRowHeight + detailMetrics.height + 2 * Theme.spacingSmall
                    + 2 * Theme.spacingLarge
    Accessible.role: Accessible.StatusBar
    Accessible.name: band.status.word + ". " + band.status.text
                     + (band.status.lastCard !== "" ? ". " + band.status.lastCard : "")

    FontMetrics {
        id: wordMetrics
        font: band.wordFont
    }
    FontMetrics {
        id: detailMetrics
        font: band.detailFont
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingExtraLarge
        anchors.rightMargin: Theme.spacingLarge
        anchors.topMargin: Theme.spacingLarge
        anchors.bottomMargin: Theme.spacingLarge
        spacing: Theme.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: wordMetrics.height
            spacing: Theme.spacingMedium

            // The sign tells the states apart where the colour cannot.
            Label {
                objectName: "statusSymbol"
                text: band.status.symbol
                textFormat: Text.PlainText
                color: band.ink
                font: band.wordFont
                Accessible.ignored: true
            }
            Label {
                objectName: "statusWord"
                Layout.fillWidth: true
                text: band.status.word
                textFormat: Text.PlainText
                color: band.ink
                font: band.wordFont
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.headlineSmall.pixelSize
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            M3Button {
                objectName: "hallViewButton"
                variant: "tonal"
                text: qsTr("Hall view")
                Accessible.description: qsTr("Fills the screen with the state, for a station facing the room (F11)")
                onClicked: band.hallViewRequested()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: band.detailRowHeight
            spacing: Theme.spacingSmall
            // Printer names come from outside: drawn as written. One line,
            // whole in the tooltip.
            Label {
                id: detail
                objectName: "statusLine"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: band.status.text
                color: band.ink
                font: band.detailFont
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
                HoverHandler {
                    id: detailHover
                }
                ToolTip.visible: detailHover.hovered && detail.truncated
                ToolTip.text: band.status.text
            }
            // Cards that may not have printed stay said until someone acts.
            M3Button {
                id: printHere
                objectName: "printDoubtfulHere"
                visible: band.status.offersPrintHere
                text: qsTr("Print here")
                onClicked: band.status.printDoubtfulHere()
            }
            M3Button {
                objectName: "dismissDoubtful"
                visible: band.status.offersPrintHere
                variant: "tonal"
                text: qsTr("Let be")
                onClicked: band.status.dismissDoubtful()
            }
        }
        // Its room is kept before the first card: the band does not grow
        // when one goes out.
        Label {
            objectName: "lastCardLine"
            Layout.fillWidth: true
            Layout.preferredHeight: detailMetrics.height
            visible: band.status.lastCard !== ""
            textFormat: Text.PlainText
            text: band.status.lastCard
            color: band.ink
            font: band.detailFont
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
