// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brindlecot.Station

// The home screen's "Printer Selection" card. It only shows `printerState`
// and forwards the user's choices to it.
M3Card {
    id: card

    required property PrinterState printerState
    // "Printers and boards" was asked for; the page opens it.
    signal routesRequested
    readonly property bool listed: !printerState.isLoadingPrinters && printerState.printerList.count > 0

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingMedium

        Label {
            text: qsTr("Printer Selection")
            font: Theme.headlineMedium
        }

        RowLayout {
            objectName: "loadingLine"
            visible: card.printerState.isLoadingPrinters
            spacing: Theme.spacingSmall
            BusyIndicator {
                running: parent.visible
                implicitWidth: 16
                implicitHeight: 16
                padding: 0
                Material.accent: Theme.primary
            }
            Label {
                text: qsTr("Loading printers...")
            }
        }

        Label {
            objectName: "noPrinters"
            visible: !card.printerState.isLoadingPrinters && card.printerState.printerList.count === 0
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.red
            text: qsTr("No printers found. Please make sure you have printers connected.")
        }

        ComboBox {
            id: dropDown
            objectName: "printerDropDown"
            visible: card.listed
            Layout.fillWidth: true
            model: card.printerState.printerList
            textRole: "name"
            currentIndex: card.printerState.selectedIndex
            onActivated: index => card.printerState.choosePrinter(index)
            // The entries are printer names from the print service: drawn
            // as written.
            delegate: ItemDelegate {
                id: option
                required property string name
                width: ListView.view.width
                highlighted: ListView.isCurrentItem
                contentItem: Label {
                    text: option.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
            // An outlined field of its own: the style's raised background
            // needs a layer effect that the software renderer does not draw.
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 48
                radius: Theme.radiusSmall
                color: dropDown.hovered ? Theme.surfaceContainerHighest : Theme.surface
                border.width: dropDown.activeFocus ? 2 : 1
                border.color: dropDown.activeFocus ? Theme.primary : Theme.outline

                FocusRing {
                    control: dropDown
                    controlRadius: Theme.radiusSmall
                }
            }
            // The menu opens below the field, never over its text, on an
            // opaque surface of its own.
            popup: Popup {
                objectName: "printerMenu"
                y: dropDown.height + Theme.spacingExtraSmall
                width: dropDown.width
                implicitHeight: Math.min(contentHeight + topPadding + bottomPadding, 320)
                padding: 0
                topPadding: Theme.spacingSmall
                bottomPadding: Theme.spacingSmall
                contentItem: ListView {
                    clip: true
                    implicitHeight: contentHeight
                    model: dropDown.delegateModel
                    currentIndex: dropDown.highlightedIndex
                    ScrollIndicator.vertical: ScrollIndicator {
                    }
                }
                background: Rectangle {
                    objectName: "printerMenuBackground"
                    radius: Theme.radiusSmall
                    color: Theme.surfaceContainer
                    border.width: 1
                    border.color: Theme.outlineVariant
                }
            }
        }

        M3Button {
            id: dialogButton
            objectName: "showPrinterSelectionDialog"
            visible: card.listed
            variant: "text"
            text: qsTr("Show Printer Selection Dialog")
            onClicked: card.printerState.openPrinterDialog()
            // The icon is drawn beside the label rather than through
            // icon.source: an image there makes the button's width depend
            // on itself while the image loads.
            leftPadding: Theme.spacingMedium + Theme.buttonIconSize + Theme.spacingSmall
            TintedIcon {
                x: Theme.spacingMedium
                anchors.verticalCenter: parent.verticalCenter
                source: "icons/printer.png"
                color: dialogButton.labelColor
            }
        }

        M3Button {
            objectName: "showPrinterRoutes"
            visible: card.listed
            variant: "text"
            text: qsTr("Printers and boards")
            onClicked: card.routesRequested()
        }

        // One line: the printer in use and its own state, read when the
        // screen opens and kept current, so trouble shows before a card is
        // sent; a problem that lasts stays until the printer is fine again
        // (a notice is gone after a few seconds).
        Flow {
            objectName: "printerLine"
            visible: card.printerState.hasSelectedPrinter
            Layout.fillWidth: true
            spacing: Theme.spacingSmall

            // A printer's name comes from the print service: drawn as written.
            Label {
                objectName: "selectedLine"
                width: Math.min(implicitWidth, parent.width)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: qsTr("Selected: %1").arg(card.printerState.selectedPrinterName)
                color: Theme.green
                font: Theme.bodyLargeEmphasized
            }
            Label {
                visible: card.printerState.printerReady || card.printerState.printerProblem !== ""
                text: "\u00b7"
                color: Theme.onSurfaceVariant
                font: Theme.bodyLargeEmphasized
            }
            Label {
                objectName: "printerReadyLine"
                visible: card.printerState.printerReady
                text: qsTr("Ready")
                color: Theme.green
                font: Theme.bodyLargeEmphasized
            }
            Label {
                objectName: "printerProblemLine"
                visible: card.printerState.printerProblem !== ""
                width: Math.min(implicitWidth, parent.width)
                wrapMode: Text.Wrap
                text: qsTr("Not printing: %1").arg(card.printerState.printerProblem)
                textFormat: Text.PlainText
                color: Theme.red
                font: Theme.bodyLargeEmphasized
            }
        }

        // Only when nobody chose the printer in use: why it is this one, and
        // the way to choose.
        RowLayout {
            objectName: "choiceNote"
            visible: card.printerState.choiceNote !== ""
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Label {
                objectName: "choiceNoteLine"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: card.printerState.choiceNote
                color: card.printerState.choiceNoteWarns ? Theme.onSurface : Theme.onSurfaceVariant
                font.bold: card.printerState.choiceNoteWarns
            }
            M3Button {
                objectName: "choosePrinter"
                variant: card.printerState.choiceNoteWarns ? "filled" : "tonal"
                text: qsTr("Choose printer")
                onClicked: card.printerState.openPrinterDialog()
            }
        }

        // The route printers' own trouble: their boards' cards wait or fail.
        Label {
            objectName: "routeProblemsLine"
            visible: card.printerState.routeProblems !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("Not printing: %1").arg(card.printerState.routeProblems)
            textFormat: Text.PlainText
            color: Theme.red
            font.bold: true
        }
    }
}
