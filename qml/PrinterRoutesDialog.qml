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

    title: "Printers and boards"
    maximumWidth: 640

    footer: M3DialogButtons {
        M3Button {
            objectName: "closeRoutes"
            variant: "text"
            text: "Close"
            onClicked: routesDialog.close()
        }
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingMedium

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
            text: "A card goes to the printer that serves its board; cards for other boards go to the selected printer."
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
            id: rowsView
            objectName: "routeRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            clip: true
            spacing: Theme.spacingLarge
            model: routesDialog.routes
            ScrollIndicator.vertical: ScrollIndicator {}

            delegate: ColumnLayout {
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

                width: ListView.view.width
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
                        text: routeRow.name + (routeRow.isDefault ? " (selected printer)" : "")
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
                    objectName: "routeBoards"
                    Layout.fillWidth: true
                    label: "Boards"
                    placeholderText: "1-8, 12, Stage"
                    text: routeRow.boards
                    errorText: routeRow.boardsError
                    onEditingFinished: {
                        if (text !== routeRow.boards || routeRow.boardsError !== "")
                            routesDialog.routes.setBoards(routeRow.index, text)
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingSmall
                    M3Switch {
                        objectName: "routeFallback"
                        enabled: routeRow.hasRoute && !routeRow.isDefault
                        checked: routeRow.fallback
                        onToggled: routesDialog.routes.setFallback(routeRow.index, checked)
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: routeRow.hasRoute ? Theme.onSurface : Theme.disabledContent
                        text: "If this printer cannot print (stopped, offline, out of paper), use the default printer"
                    }
                }

                Label {
                    objectName: "routeProblem"
                    visible: routeRow.problem !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: "Not printing: " + routeRow.problem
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
        }
    }
}
