// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The one question a burst of print requests asks: how many wait, "Print
// all" (in the order they arrived, once a printer is chosen) or "Discard".
// Shown only while requests are held; it prints nothing by itself.
M3Card {
    id: card

    required property HeldRequestsState held
    required property PrinterState printerState
    // "Show in history": the page opens the history on these games.
    property bool historyAvailable: false
    signal historyRequested

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingMedium

        Label {
            objectName: "heldPrompt"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: card.held.prompt
            color: Theme.orange
            font: Theme.headlineMedium
        }
        // Game names come from outside: drawn as written.
        Label {
            objectName: "heldGames"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: card.held.games
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            M3Button {
                objectName: "printHeld"
                text: qsTr("Print all")
                enabled: card.printerState.hasSelectedPrinter
                onClicked: card.held.printAll()
            }
            M3Button {
                objectName: "discardHeld"
                variant: "text"
                text: qsTr("Discard")
                onClicked: card.held.discard()
            }
            M3Button {
                objectName: "heldInHistory"
                visible: card.historyAvailable
                variant: "text"
                text: qsTr("Show in history")
                onClicked: card.historyRequested()
            }
        }
    }
}
