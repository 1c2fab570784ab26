import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Layouts
import "../controls"

// The home screen's "Printer Selection" card. It only shows `printerState`
// (a PrinterState) and forwards the user's choices to it.
M3Card {
    id: card

    required property var printerState
    // A printer glyph for the dialog button; the home screen may give its own.
    property url printerIcon: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAYAAADgdz34AAAAOklEQVR42mNgGAUUgP8k4lELhoAF/6mMh5YF2MwYWhYM/TigyAJykzf9LcClkVrqBs6CoVuajgIwAADWWfsFiBACAQAAAABJRU5ErkJggg=="

    ColumnLayout {
        width: parent.width
        spacing: 12

        Label {
            text: "Printer Selection"
            font.pointSize: 20
            font.bold: true
        }

        RowLayout {
            objectName: "loadingLine"
            visible: card.printerState.isLoadingPrinters
            spacing: 8
            BusyIndicator {
                running: parent.visible
                implicitWidth: 16
                implicitHeight: 16
                padding: 0
                Material.accent: Theme.primary
            }
            Label { text: "Loading printers..." }
        }

        Label {
            objectName: "noPrinters"
            visible: !card.printerState.isLoadingPrinters && card.printerState.printers.length === 0
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "red"
            text: "No printers found. Please make sure you have printers connected."
        }

        ComboBox {
            objectName: "printerDropDown"
            visible: !card.printerState.isLoadingPrinters && card.printerState.printers.length > 0
            Layout.fillWidth: true
            model: card.printerState.printers
            textRole: "name"
            currentIndex: card.printerState.selectedIndex
            onActivated: (index) => card.printerState.choosePrinter(index)
            // An outlined field of its own: the style's raised background
            // needs a layer effect that the software renderer does not draw.
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 48
                radius: 4
                color: Theme.surface
                border.width: parent.activeFocus ? 2 : 1
                border.color: parent.activeFocus ? Theme.primary : Theme.outline
            }
        }

        M3Button {
            objectName: "showPrinterSelectionDialog"
            visible: !card.printerState.isLoadingPrinters && card.printerState.printers.length > 0
            variant: "text"
            text: "Show Printer Selection Dialog"
            onClicked: card.printerState.openPrinterDialog()
            // The icon is drawn beside the label rather than through
            // icon.source: an inline image there makes the button's width
            // depend on itself while the image loads.
            leftPadding: 12 + 18 + 8
            IconImage {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                source: card.printerIcon
                sourceSize.width: 18
                sourceSize.height: 18
                color: parent.labelColor
            }
        }

        Label {
            objectName: "selectedLine"
            visible: card.printerState.selectedPrinter !== undefined && card.printerState.selectedPrinter !== null
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: visible ? "Selected: " + card.printerState.selectedPrinter.name : ""
            color: "green"
            font.bold: true
            font.pointSize: 12
        }

        // A problem that lasts stays here until the printer is fine again:
        // a notice is gone after a few seconds.
        Label {
            objectName: "printerProblemLine"
            visible: card.printerState.printerProblem !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Not printing: " + card.printerState.printerProblem
            color: "red"
            font.bold: true
        }
    }
}
