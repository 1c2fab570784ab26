import QtQuick
import QtQuick.Controls
// IconImage (an icon tinted to the label colour) is only public in the style kit.
import QtQuick.Controls.impl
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
            text: "Print Sample Game Scorecard"
            font.pointSize: 20
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.grey
            text: "Print a sample darts game scorecard with Championship Final data."
        }
        M3Button {
            id: sampleButton
            objectName: "printSample"
            Layout.fillWidth: true
            topPadding: Theme.spacingLarge
            bottomPadding: Theme.spacingLarge
            implicitHeight: 40 + Theme.spacingLarge
            enabled: !card.printerState.isPrinting && card.printerState.hasSelectedPrinter
            text: card.printerState.isPrinting ? "Printing..." : "Print Sample Scorecard"
            leftPadding: Theme.spacingLarge + 18 + Theme.spacingSmall
            onClicked: card.printerState.printSample()

            IconImage {
                visible: !card.printerState.isPrinting
                x: Theme.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                source: "icons/printer.png"
                sourceSize.width: 18
                sourceSize.height: 18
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
            text: "Preview"
            onClicked: card.previewRequested()
        }
    }
}
