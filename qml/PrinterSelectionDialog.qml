// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import Brindlecot.Station

// The modal "Select Printer" dialog. It opens when `printerState` asks for it
// and answers exactly once: with the entry clicked, or with none on "Cancel",
// Escape or a click outside.
M3Dialog {
    id: selectionDialog

    required property PrinterState printerState
    property bool answered: false

    title: qsTr("Select Printer")

    footer: M3DialogButtons {
        M3Button {
            objectName: "cancelPrinterSelection"
            variant: "text"
            text: qsTr("Cancel")
            onClicked: selectionDialog.answer(-1)
        }
    }

    function answer(index: int) {
        if (answered)
            return;
        answered = true;
        printerState.closePrinterDialog(index);
        close();
    }

    // The arrows start from the printer in use.
    onAboutToShow: {
        answered = false;
        const printers = selectionDialog.contentItem as PrinterList;
        if (printers)
            printers.currentIndex = Math.max(0, selectionDialog.printerState.selectedIndex);
    }
    onClosed: answer(-1)

    Connections {
        target: selectionDialog.printerState
        function onPrinterSelectionDialogRequested() {
            selectionDialog.open();
        }
    }

    contentItem: PrinterList {
        objectName: "printerList"
        model: selectionDialog.printerState.printerList
        onPicked: index => selectionDialog.answer(index)
    }
}
