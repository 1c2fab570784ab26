// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// One entry of the print history (a row of HistoryListModel): the game, its
// players, its board, its details line, a chip with the state in its tone,
// and "Reprint" and "Preview", which the list's owner answers; or, for a
// time the station was not receiving, one line saying when and why. Every
// text comes from the model ready to show.
M3Card {
    id: entry

    required property int index
    required property int entryId
    required property string gameName
    required property string details
    required property string players
    required property string board
    required property string state
    required property int stateTone
    // "Reprint", or "Print here" for a card another station prints.
    required property string action
    // A gap in receiving, not a card: only its line shows.
    required property bool isGap
    required property string gapText

    signal reprintRequested(int entryId)
    signal previewRequested(int entryId)

    objectName: "historyEntry" + index
    padding: Theme.spacingMedium

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingExtraSmall

        // The reason comes from the station itself, but is drawn as written.
        Label {
            objectName: "gapText"
            visible: entry.isGap
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.orange
            font: Theme.bodyLargeEmphasized
            text: entry.gapText
        }

        RowLayout {
            visible: !entry.isGap
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            // A game name comes from outside: drawn as written.
            Label {
                Layout.fillWidth: true
                text: entry.gameName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.titleSmall
            }
            Rectangle {
                objectName: "stateChip"
                implicitWidth: chipLabel.implicitWidth + 2 * Theme.spacingSmall
                implicitHeight: chipLabel.implicitHeight + 2 * Theme.chipVerticalPadding
                radius: Theme.radiusMedium
                color: Theme.toneContainer(entry.stateTone)
                Label {
                    id: chipLabel
                    anchors.centerIn: parent
                    text: entry.state
                    color: Theme.onToneContainer(entry.stateTone)
                    font: Theme.labelMediumEmphasized
                }
            }
        }
        // Player names come from outside: drawn as written.
        Label {
            objectName: "players"
            visible: !entry.isGap && entry.players !== ""
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: entry.players
        }
        // A line of its own: beside long player names it was cut off.
        Label {
            objectName: "board"
            visible: !entry.isGap && entry.board !== ""
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: entry.board
        }
        // The printer's name comes from outside: drawn as written.
        Label {
            objectName: "details"
            visible: !entry.isGap
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.grey
            text: entry.details
        }
        RowLayout {
            visible: !entry.isGap
            spacing: Theme.spacingSmall
            M3Button {
                objectName: "reprint"
                variant: "tonal"
                text: entry.action
                onClicked: entry.reprintRequested(entry.entryId)
            }
            M3Button {
                objectName: "preview"
                variant: "text"
                text: qsTr("Preview")
                onClicked: entry.previewRequested(entry.entryId)
            }
        }
    }
}
