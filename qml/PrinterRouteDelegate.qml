// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// One printer of "Printers and boards" (a row of BoardRoutesState): its name,
// the boards it serves in a field that says in red why a text cannot be
// read, the fallback switch, its busy mark, its lasting problem and what an
// earlier route takes first. Every text comes from the model ready to show.
ColumnLayout {
    id: routeRow
    objectName: "routeRow"

    required property int index
    required property string name
    required property string url
    required property string boards
    required property string boardsError
    required property bool fallback
    required property bool hasRoute
    required property bool isDefault
    required property bool busy
    required property string problem
    required property string overlap
    required property bool listed

    // The list's owner stores what was typed or switched.
    signal boardsEdited(int index, string text)
    signal fallbackToggled(int index, bool fallback)

    spacing: Theme.spacingExtraSmall

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingSmall
        // Printer names come from the print service: drawn as written.
        Label {
            objectName: "routePrinterName"
            Layout.fillWidth: true
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: routeRow.isDefault ? qsTr("%1 (selected printer)").arg(routeRow.name) : routeRow.name
            font.bold: true
        }
        BusyIndicator {
            objectName: "routeBusy"
            visible: routeRow.busy
            running: visible
            implicitWidth: 16
            implicitHeight: 16
            padding: 0
        }
    }

    M3TextField {
        id: boardsField
        objectName: "routeBoards"
        Layout.fillWidth: true
        label: qsTr("Boards, such as 1-8, 12, Stage")
        text: routeRow.boards
        errorText: routeRow.boardsError
        onEditingFinished: {
            if (boardsField.text !== routeRow.boards || routeRow.boardsError !== "")
                routeRow.boardsEdited(routeRow.index, boardsField.text);
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingMedium
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: routeRow.hasRoute && !routeRow.isDefault ? Theme.onSurface : Theme.disabledContent
            text: qsTr("If this printer cannot print (stopped, offline, out of paper), use the default printer")
        }
        M3Switch {
            id: fallbackSwitch
            objectName: "routeFallback"
            // Its width is its track's: the text beside it wraps.
            Layout.preferredWidth: implicitIndicatorWidth + leftPadding + rightPadding
            enabled: routeRow.hasRoute && !routeRow.isDefault
            checked: routeRow.fallback
            // The stored routes decide: the switch shows them.
            onToggled: {
                routeRow.fallbackToggled(routeRow.index, fallbackSwitch.checked);
                fallbackSwitch.checked = Qt.binding(() => routeRow.fallback);
            }
        }
    }

    Label {
        objectName: "routeProblem"
        visible: routeRow.problem !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: qsTr("Not printing: %1").arg(routeRow.problem)
        color: Theme.red
        font.bold: true
    }
    Label {
        objectName: "routeOverlap"
        visible: routeRow.overlap !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: routeRow.overlap
        color: Theme.orange
    }
}
