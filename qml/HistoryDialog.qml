// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

pragma ComponentBehavior: Bound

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
    onClosed: {
        dialog.history.holdingStill = false;
        dialog.history.close();
    }

    background: Rectangle {
        color: Theme.surface
    }

    CardPreview {
        id: preview
        objectName: "historyPreview"
        parent: Overlay.overlay
        onReprintRequested: entryId => dialog.askToReprint(entryId)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: qsTr("Print history")
            leadingActions: M3IconButton {
                objectName: "closeHistory"
                toolTipText: qsTr("Back")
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
                     && dialog.history.filter === ""
            Layout.fillWidth: true
            Layout.margins: Theme.spacingExtraLarge
            wrapMode: Text.Wrap
            color: Theme.grey
            text: qsTr("No print requests recorded yet.")
        }

        M3TextField {
            id: search
            objectName: "historySearch"
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingMedium
            Layout.leftMargin: Theme.spacingMedium
            Layout.rightMargin: Theme.spacingMedium
            label: qsTr("Search by game, player or board")
            text: dialog.history.filter
            onTextChanged: dialog.history.filter = text
        }
        // A search kept from an earlier look says so, and a search that
        // finds nothing says that, below the field: the field stays put.
        Label {
            objectName: "historyFiltered"
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: Theme.spacingLarge
            Layout.rightMargin: Theme.spacingLarge
            visible: dialog.history.filter !== ""
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            text: dialog.history.entries.count === 0 && !dialog.history.isLoading
                  ? qsTr("Filtered: no print request matches \u201c%1\u201d.").arg(dialog.history.filter)
                  : qsTr("Filtered: only print requests matching \u201c%1\u201d are shown.").arg(dialog.history.filter)
        }
        // Opened from a prompt: its games alone, until "Show all".
        RowLayout {
            objectName: "historyOnly"
            visible: dialog.history.onlyText !== ""
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: Theme.spacingLarge
            Layout.rightMargin: Theme.spacingLarge
            spacing: Theme.spacingSmall
            Label {
                objectName: "historyOnlyText"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
                text: dialog.history.onlyText
            }
            M3Button {
                objectName: "showAllHistory"
                variant: "text"
                text: qsTr("Show all")
                onClicked: dialog.history.showAll()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "historyList"
                anchors.fill: parent
                clip: true
                spacing: Theme.spacingSmall
                topMargin: Theme.spacingMedium
                bottomMargin: Theme.spacingMedium
                model: dialog.history.entries
                ScrollBar.vertical: ScrollBar {
                }
                delegate: HistoryEntryDelegate {
                    id: row
                    width: Math.min(ListView.view.width, Theme.contentMaximumWidth) - 2 * Theme.spacingMedium
                    x: (ListView.view.width - width) / 2
                    onReprintRequested: entryId => dialog.askToReprint(entryId)
                    onPreviewRequested: entryId => preview.showGame(dialog.history.previewSource(entryId), row.gameName,
                                                                    entryId)
                }

                // A row must not move under the pointer: while it is over the
                // list, new entries wait behind the chip.
                HoverHandler {
                    id: pointerOver
                    onHoveredChanged: dialog.history.holdingStill = pointerOver.hovered
                }
            }

            M3Button {
                objectName: "waitingChip"
                visible: dialog.history.waitingText !== ""
                anchors.top: parent.top
                anchors.topMargin: Theme.spacingSmall
                anchors.horizontalCenter: parent.horizontalCenter
                variant: "tonal"
                text: dialog.history.waitingText
                onClicked: dialog.history.showWaiting()
            }
        }
    }

    property int reprintEntry: -1

    function askToReprint(entryId: int) {
        const question = dialog.history.reprintQuestion(entryId);
        // With nothing to print on, the reprint itself says why.
        if (question === "") {
            dialog.history.reprint(entryId);
            return;
        }
        dialog.reprintEntry = entryId;
        reprintDialog.title = question;
        reprintDialog.open();
    }

    M3Dialog {
        id: reprintDialog
        objectName: "reprintConfirmation"
        parent: Overlay.overlay
        maximumWidth: 420

        footer: M3DialogButtons {
            M3Button {
                objectName: "cancelReprint"
                variant: "text"
                text: qsTr("Cancel")
                onClicked: reprintDialog.close()
            }
            M3Button {
                objectName: "confirmReprint"
                variant: "text"
                text: qsTr("Reprint")
                onClicked: {
                    reprintDialog.close();
                    dialog.history.reprint(dialog.reprintEntry);
                }
            }
        }
    }
}
