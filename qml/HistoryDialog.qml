import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// "Print history": every print request the station recorded, newest first,
// each with its game, time, printer and state, and "Reprint" to send the
// same game to the printer chosen now. A dialog that covers the whole
// window while open, as a plain surface with a title bar of its own; the
// home screen underneath keeps receiving.
M3Dialog {
    id: dialog

    required property HistoryState history

    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    topPadding: 0
    closePolicy: Popup.CloseOnEscape

    onOpened: dialog.history.open()
    onClosed: dialog.history.close()

    background: Rectangle { color: Theme.surface }

    CardPreview {
        id: preview
        objectName: "historyPreview"
        parent: Overlay.overlay
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: "Print history"
            M3IconButton {
                objectName: "closeHistory"
                toolTipText: "Back"
                glyph: "\u2715"
                contentColor: Theme.onPrimaryContainer
                onClicked: dialog.close()
            }
        }

        // A file path and an SQLite message: drawn as written.
        Label {
            objectName: "historyProblem"
            visible: dialog.history.problem !== ""
            Layout.fillWidth: true
            Layout.margins: Theme.spacingExtraLarge
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.red
            text: dialog.history.problem
        }

        Label {
            objectName: "historyEmpty"
            visible: !dialog.history.isLoading && dialog.history.entries.count === 0 && dialog.history.problem === ""
            Layout.fillWidth: true
            Layout.margins: Theme.spacingExtraLarge
            wrapMode: Text.Wrap
            color: Theme.grey
            text: "No print requests recorded yet."
        }

        ListView {
            objectName: "historyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Theme.spacingSmall
            topMargin: Theme.spacingMedium
            bottomMargin: Theme.spacingMedium
            model: dialog.history.entries
            ScrollBar.vertical: ScrollBar {}

            delegate: HistoryEntryDelegate {
                width: ListView.view.width - 2 * Theme.spacingMedium
                x: Theme.spacingMedium
                onReprintRequested: entryId => dialog.history.reprint(entryId)
                onPreviewRequested: entryId => preview.show(dialog.history.previewSource(entryId))
            }
        }
    }
}
