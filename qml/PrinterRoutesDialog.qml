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

        // Every printer's row exists, so Tab reaches each of them; the one
        // it reaches is scrolled into view.
        ScrollView {
            id: rows
            objectName: "routeRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitWidth: 0
            implicitHeight: column.implicitHeight
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            // On a short window (800×600) the rows do not all fit: the bar
            // says there are more, not only while they move.
            ScrollBar.vertical: ScrollBar {
                id: rowsBar
                objectName: "routeRowsScrollBar"
                parent: rows
                x: rows.width - width
                y: rows.topPadding
                height: rows.availableHeight
                policy: column.implicitHeight > rows.availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            function inRows(target: Item): bool {
                for (let at = target; at; at = at.parent)
                    if (at === column)
                        return true;
                return false;
            }
            function reveal(target: Item) {
                const flick = rows.contentItem as Flickable;
                if (!flick || !rows.inRows(target))
                    return;
                const at = target.mapToItem(flick.contentItem, 0, 0);
                if (at.y < flick.contentY)
                    flick.contentY = Math.max(0, at.y);
                else if (at.y + target.height > flick.contentY + flick.height)
                    flick.contentY = Math.min(flick.contentHeight - flick.height, at.y + target.height - flick.height);
            }
            Connections {
                target: routesDialog.opened ? rows.Window.window : null
                function onActiveFocusItemChanged() {
                    rows.reveal(rows.Window.activeFocusItem);
                }
            }

            ColumnLayout {
                id: column
                // Beside the bar, whether it shows or not: under it the
                // switches could not be pressed, and a width that follows
                // the bar would wrap the rows anew each time it comes.
                width: rows.availableWidth - rowsBar.width
                spacing: Theme.spacingLarge

                Repeater {
                    model: routesDialog.routes
                    delegate: PrinterRouteDelegate {
                        Layout.fillWidth: true
                        onBoardsEdited: (index, text) => routesDialog.routes.setBoards(index, text)
                        onFallbackToggled: (index, fallback) => routesDialog.routes.setFallback(index, fallback)
                    }
                }
            }
        }
    }
}
