// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The printer dialog's scrollable list: one entry per printer, its name over
// its URL, marked when it is shown as selected (a PrinterListModel).
// `picked` tells which entry was clicked.
ListView {
    signal picked(int index)

    clip: true
    implicitHeight: contentHeight
    ScrollBar.vertical: ScrollBar {
    }

    delegate: ItemDelegate {
        id: entry
        required property int index
        required property string name
        required property string url
        required property bool isSelected
        width: ListView.view.width
        highlighted: isSelected
        onClicked: (entry.ListView.view as PrinterList).picked(entry.index)
        // Names and addresses come from the print service: drawn as written.
        contentItem: ColumnLayout {
            spacing: Theme.listLineSpacing
            Label {
                Layout.fillWidth: true
                text: entry.name
                textFormat: Text.PlainText
                font: Theme.bodyLarge
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: entry.url
                textFormat: Text.PlainText
                font: Theme.bodySmall
                opacity: 0.7
                elide: Text.ElideMiddle
            }
        }
    }
}
