// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The home screen's word on the cards the last run never sent: how many,
// "Print them now" (on the printer chosen now) and "Dismiss". Shown only
// while something is offered; it prints nothing by itself.
M3Card {
    id: card

    required property InterruptedCardsState offer
    required property PrinterState printerState
    // "Show in history": the page opens the history on these games.
    property bool historyAvailable: false
    signal historyRequested

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingMedium

        Label {
            objectName: "interruptedMessage"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: card.offer.message
            color: Theme.red
            font: Theme.headlineMedium
        }
        // Game names come from outside: drawn as written.
        Label {
            objectName: "interruptedGames"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: card.offer.games
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            M3Button {
                objectName: "printInterrupted"
                text: qsTr("Print them now")
                enabled: card.printerState.hasSelectedPrinter
                onClicked: card.offer.printThem()
            }
            M3Button {
                objectName: "dismissInterrupted"
                variant: "text"
                text: qsTr("Dismiss")
                onClicked: card.offer.dismiss()
            }
            M3Button {
                objectName: "interruptedInHistory"
                visible: card.historyAvailable
                variant: "text"
                text: qsTr("Show in history")
                onClicked: card.historyRequested()
            }
        }
    }
}
