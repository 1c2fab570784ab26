import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brindlecot.Station

// The modal "Select Printer" dialog. It opens when `printerState` asks for it
// and answers exactly once: with the entry clicked, or with none on "Cancel",
// Escape or a click outside.
Dialog {
    id: selectionDialog

    required property PrinterState printerState
    property bool answered: false

    title: "Select Printer"
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 32, 480) : 320
    // As tall as the list needs, scrolling once the window is too short.
    height: parent ? Math.min(implicitHeight, parent.height - 64) : implicitHeight
    standardButtons: Dialog.Cancel

    // A plain surface: the style's elevated background is drawn through a
    // layer effect that some renderers leave blank.
    Material.background: Theme.surfaceContainerHigh
    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh
    }

    function answer(index: int) {
        if (answered)
            return
        answered = true
        printerState.closePrinterDialog(index)
        close()
    }

    onAboutToShow: answered = false
    onClosed: answer(-1)

    Connections {
        target: selectionDialog.printerState
        function onPrinterSelectionDialogRequested() { selectionDialog.open() }
    }

    contentItem: PrinterList {
        objectName: "printerList"
        model: selectionDialog.printerState.printerList
        onPicked: index => selectionDialog.answer(index)
    }
}
