import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The modal "Select Printer" dialog. It opens when `printerState` asks for it
// and answers exactly once: with the entry clicked, or with none on "Cancel",
// Escape or a click outside.
Dialog {
    id: dialog

    required property var printerState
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

    function answer(index) {
        if (answered)
            return
        answered = true
        printerState.closePrinterDialog(index)
        close()
    }

    onAboutToShow: answered = false
    onClosed: answer(-1)

    Connections {
        target: dialog.printerState
        function onPrinterSelectionDialogRequested() { dialog.open() }
    }

    contentItem: ListView {
        id: list
        objectName: "printerList"
        clip: true
        implicitHeight: contentHeight
        model: dialog.printerState.printers
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            required property int index
            required property var modelData
            width: ListView.view.width
            // Re-evaluated whenever the choice changes.
            highlighted: dialog.printerState.selectedPrinter, dialog.printerState.isShownSelected(index)
            onClicked: dialog.answer(index)
            contentItem: ColumnLayout {
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: modelData.name
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: modelData.url
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    opacity: 0.7
                    elide: Text.ElideMiddle
                }
            }
        }
    }
}
