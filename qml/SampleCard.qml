// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The home screen's "Print Sample Game Scorecard" card: one button that
// prints the sample game on the chosen printer, busy while a print runs.
M3Card {
    id: card

    required property PrinterState printerState
    // "Preview" beside the button asks for the sample's picture.
    signal previewRequested

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingMedium

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("Print Sample Game Scorecard")
            font: Theme.headlineMedium
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.grey
            text: qsTr("Print a sample darts game scorecard with Championship Final data.")
        }
        M3Button {
            id: sampleButton
            objectName: "printSample"
            Layout.fillWidth: true
            topPadding: Theme.spacingLarge
            bottomPadding: Theme.spacingLarge
            implicitHeight: 40 + Theme.spacingLarge
            enabled: !card.printerState.isPrinting && card.printerState.hasSelectedPrinter
            text: card.printerState.isPrinting ? qsTr("Printing...") : qsTr("Print Sample Scorecard")
            leftPadding: Theme.spacingLarge + Theme.buttonIconSize + Theme.spacingSmall
            onClicked: card.printerState.printSample()

            TintedIcon {
                visible: !card.printerState.isPrinting
                x: Theme.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                source: "icons/printer.png"
                color: sampleButton.labelColor
            }

            BusyIndicator {
                visible: card.printerState.isPrinting
                running: visible
                x: Theme.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 16
                implicitHeight: 16
                padding: 0
            }
        }
        M3Button {
            objectName: "previewSample"
            Layout.fillWidth: true
            variant: "outlined"
            text: qsTr("Preview")
            onClicked: card.previewRequested()
        }
    }
}
