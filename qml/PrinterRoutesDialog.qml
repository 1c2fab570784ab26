// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// "Printers and boards": which boards each printer serves. Every printer the
// print service lists has a row with its boards ("1-8, 12, Stage"), stored
// as soon as they can be read (Return, or leaving the field); a text that
// cannot be read stays in the field with the reason under it in red.
M3Dialog {
    id: routesDialog

    required property BoardRoutesState routes

    title: qsTr("Printers and boards")
    maximumWidth: 640

    footer: M3DialogButtons {
        M3Button {
            objectName: "closeRoutes"
            variant: "text"
            text: qsTr("Close")
            onClicked: routesDialog.close()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacingMedium

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
            text: qsTr("A card goes to the printer that serves its board; cards for other boards go to the selected printer.")
        }

        Label {
            objectName: "routesProblem"
            visible: routesDialog.routes.problem !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: routesDialog.routes.problem
            color: Theme.error
        }

        ListView {
            id: rows
            objectName: "routeRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            clip: true
            spacing: Theme.spacingLarge
            model: routesDialog.routes
            // On a short window (800×600) the rows do not all fit: the bar
            // says there are more, not only while they move.
            ScrollBar.vertical: ScrollBar {
                objectName: "routeRowsScrollBar"
                policy: rows.contentHeight > rows.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            // The row the keyboard reaches is scrolled into view.
            function reveal(focused: Item) {
                for (let at = focused; at && at !== rows; at = at.parent) {
                    const row = at as PrinterRouteDelegate;
                    if (row) {
                        rows.positionViewAtIndex(row.index, ListView.Contain);
                        return;
                    }
                }
            }
            Connections {
                target: routesDialog.opened ? rows.Window.window : null
                function onActiveFocusItemChanged() {
                    rows.reveal(rows.Window.activeFocusItem);
                }
            }

            delegate: PrinterRouteDelegate {
                width: ListView.view.width
                onBoardsEdited: (index, text) => routesDialog.routes.setBoards(index, text)
                onFallbackToggled: (index, fallback) => routesDialog.routes.setFallback(index, fallback)
            }
        }
    }
}
