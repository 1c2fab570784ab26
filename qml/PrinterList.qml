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
    id: list
    signal picked(int index)

    // The keyboard chooses as the mouse does: Tab reaches the list, the
    // arrows move along it and Return, Enter or Space picks the entry.
    activeFocusOnTab: true
    keyNavigationEnabled: true
    highlightMoveDuration: 0
    Keys.onReturnPressed: list.pickCurrent()
    Keys.onEnterPressed: list.pickCurrent()
    Keys.onSpacePressed: list.pickCurrent()
    function pickCurrent() {
        if (list.currentIndex >= 0)
            list.picked(list.currentIndex);
    }
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Printers")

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
        // The list has the keyboard, not its entries: the ring marks the
        // entry the arrows are on.
        focusPolicy: Qt.NoFocus
        Accessible.name: entry.name
        FocusRing {
            control: entry
            // Inside the entry: the list clips what lies beyond it.
            anchors.margins: 0
            visible: entry.ListView.isCurrentItem && entry.ListView.view.activeFocus
        }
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
