import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Layouts
import "controls"
import "home"

// PrinterHomePage: the station's main screen. Everything it shows comes from
// `home` (a HomeScreen); clicks are forwarded to it and nothing else.
Page {
    id: page
    objectName: "PrinterHomePage"

    required property var user
    signal showLogin()

    readonly property var home: HomeScreens.newHomeScreen(page.user, page)
    readonly property var printers: home.printerState
    readonly property var connection: home.connection

    background: Rectangle { color: Theme.surface }

    header: TitleBar {
        objectName: "homeTitleBar"
        title: page.home.title

        M3IconButton {
            objectName: "refreshPrinters"
            toolTipText: "Refresh printers"
            glyph: "\u27F3"
            contentColor: Theme.onPrimaryContainer
            enabled: !page.printers.isLoadingPrinters
            onClicked: page.printers.loadPrinters()
        }
        M3IconButton {
            objectName: "logout"
            toolTipText: "Logout"
            glyph: "\u21E5"
            contentColor: Theme.onPrimaryContainer
            onClicked: page.home.signOut()
        }
    }

    ScrollView {
        id: scroller
        objectName: "homeBody"
        anchors.fill: parent
        // The body takes the page's width, never the other way round: an
        // implicit width from the content would feed back into the page.
        implicitWidth: 0
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 12

            Item { Layout.preferredHeight: 4 }

            PrinterCard {
                id: printerCard
                objectName: "printerCard"
                printerState: page.printers
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
            }

            M3Card {
                objectName: "connectionCard"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12

                ColumnLayout {
                    width: parent.width
                    spacing: 12

                    // Wraps on a narrow window: an unwrapped title would
                    // widen the card's whole column past the window's edge.
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Live Connection Status"
                        font.pointSize: 20
                        font.bold: true
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        // Check in a circle when connected, an error mark otherwise.
                        Rectangle {
                            objectName: "connectionIcon"
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 22
                            implicitHeight: 22
                            radius: 11
                            color: page.connection.isConnected ? "green" : "red"
                            Text {
                                anchors.centerIn: parent
                                text: page.connection.isConnected ? "\u2714" : "!"
                                color: "white"
                                font.pixelSize: 14
                                font.bold: true
                            }
                        }
                        Label {
                            objectName: "connectionStatus"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: page.connection.connectionStatus
                            textFormat: Text.PlainText
                        }
                    }

                    M3Button {
                        objectName: "reconnectNow"
                        visible: !page.connection.isConnected
                        Layout.fillWidth: true
                        text: "\u27F3  Reconnect Now"
                        onClicked: page.connection.reconnectNow()
                    }
                }
            }

            M3Card {
                objectName: "sampleCard"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12

                ColumnLayout {
                    width: parent.width
                    spacing: 12

                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Print Sample Game Scorecard"
                        font.pointSize: 20
                        font.bold: true
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: "grey"
                        text: "Print a sample darts game scorecard with Championship Final data."
                    }
                    M3Button {
                        id: sampleButton
                        objectName: "printSample"
                        Layout.fillWidth: true
                        topPadding: 16
                        bottomPadding: 16
                        implicitHeight: 40 + 16
                        enabled: !page.printers.isPrinting && page.printers.selectedPrinter !== null
                                 && page.printers.selectedPrinter !== undefined
                        text: page.printers.isPrinting ? "Printing..." : "Print Sample Scorecard"
                        leftPadding: 16 + 18 + 8
                        onClicked: page.printers.printSample()

                        IconImage {
                            visible: !page.printers.isPrinting
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            source: printerCard.printerIcon
                            sourceSize.width: 18
                            sourceSize.height: 18
                            color: parent.labelColor
                        }

                        BusyIndicator {
                            visible: page.printers.isPrinting
                            running: visible
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 16
                            implicitHeight: 16
                            padding: 0
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: 12 }
        }
    }

    PrinterSelectionDialog {
        objectName: "printerSelectionDialog"
        parent: Overlay.overlay
        printerState: page.printers
    }

    Connections {
        target: page.home
        function onLoggedOut() { page.showLogin() }
    }

    Component.onCompleted: home.start()
    Component.onDestruction: home.dispose()
}
