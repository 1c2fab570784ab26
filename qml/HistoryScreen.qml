import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// "Print history": every print request the station recorded, newest first,
// each with its game, time, printer and state, and "Reprint" to send the
// same game to the printer chosen now. It covers the whole window while
// open; the home screen underneath keeps receiving.
Popup {
    id: sheet

    required property HistoryState history

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape

    onOpened: sheet.history.open()
    onClosed: sheet.history.close()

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
                onClicked: sheet.close()
            }
        }

        // A file path and an SQLite message: drawn as written.
        Label {
            objectName: "historyProblem"
            visible: sheet.history.problem !== ""
            Layout.fillWidth: true
            Layout.margins: 24
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.red
            text: sheet.history.problem
        }

        Label {
            objectName: "historyEmpty"
            visible: !sheet.history.isLoading && sheet.history.entries.count === 0 && sheet.history.problem === ""
            Layout.fillWidth: true
            Layout.margins: 24
            wrapMode: Text.Wrap
            color: Theme.grey
            text: "No print requests recorded yet."
        }

        HistoryList {
            objectName: "historyList"
            onReprintRequested: entryId => sheet.history.reprint(entryId)
            onPreviewRequested: entryId => preview.show(sheet.history.previewSource(entryId))
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            topMargin: 12
            bottomMargin: 12
            model: sheet.history.entries
            ScrollBar.vertical: ScrollBar {}

            delegate: M3Card {
                id: row
                required property int index
                required property int entryId
                required property string gameName
                required property string arrived
                required property string printerName
                required property string source
                required property string state
                required property string stateColour

                objectName: "historyEntry" + index
                width: ListView.view.width - 24
                x: 12
                padding: 12

                ColumnLayout {
                    width: parent.width
                    spacing: 6

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        // A game name comes from outside: drawn as written.
                        Label {
                            Layout.fillWidth: true
                            text: row.gameName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.bold: true
                            font.pointSize: 13
                        }
                        Rectangle {
                            objectName: "stateChip"
                            implicitWidth: chipLabel.implicitWidth + 16
                            implicitHeight: chipLabel.implicitHeight + 6
                            radius: 8
                            color: Theme.color(row.stateColour + "Container")
                            Label {
                                id: chipLabel
                                anchors.centerIn: parent
                                text: row.state
                                color: Theme.color("on" + row.stateColour.charAt(0).toUpperCase()
                                                   + row.stateColour.slice(1) + "Container")
                                font.pointSize: 9
                                font.bold: true
                            }
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.grey
                        text: row.arrived + "  \u00b7  " + (row.printerName === "" ? "no printer" : row.printerName)
                              + (row.source === "whisper" ? "" : "  \u00b7  " + row.source)
                    }
                    RowLayout {
                        spacing: 8
                        M3Button {
                            objectName: "reprint"
                            variant: "tonal"
                            text: "Reprint"
                            onClicked: (row.ListView.view as HistoryList).reprintRequested(row.entryId)
                        }
                        M3Button {
                            objectName: "preview"
                            variant: "text"
                            text: "Preview"
                            onClicked: (row.ListView.view as HistoryList).previewRequested(row.entryId)
                        }
                    }
                }
            }
        }
    }
}
