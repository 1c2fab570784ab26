import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The station's main screen. Everything it shows comes from
// `home` (a HomeState); clicks are forwarded to it and nothing else.
Page {
    id: page
    objectName: "HomePage"

    required property user account
    signal showLogin()

    readonly property HomeState home: HomeStateFactory.createHomeState(page.account, page)

    background: Rectangle { color: Theme.surface }

    header: TitleBar {
        objectName: "homeTitleBar"
        title: page.home.title

        M3IconButton {
            objectName: "refreshPrinters"
            toolTipText: "Refresh printers"
            glyph: "\u27F3"
            contentColor: Theme.onPrimaryContainer
            enabled: !page.home.printerState.isLoadingPrinters
            onClicked: page.home.printerState.loadPrinters()
        }
        M3IconButton {
            objectName: "showHistory"
            visible: page.home.history.isAvailable
            toolTipText: "Print history"
            glyph: "\u2630"
            contentColor: Theme.onPrimaryContainer
            onClicked: historyDialog.open()
        }
        M3IconButton {
            objectName: "showDiagnostics"
            toolTipText: "Diagnostics"
            glyph: "\u2139"
            contentColor: Theme.onPrimaryContainer
            onClicked: diagnosticsDialog.open()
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
            spacing: Theme.spacingMedium

            Item { Layout.preferredHeight: Theme.spacingExtraSmall }

            HeldRequestsCard {
                objectName: "heldRequestsCard"
                visible: page.home.heldRequests.count > 0
                held: page.home.heldRequests
                printerState: page.home.printerState
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            InterruptedCard {
                objectName: "interruptedCard"
                visible: page.home.interruptedCards.count > 0
                offer: page.home.interruptedCards
                printerState: page.home.printerState
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            PrinterCard {
                objectName: "printerCard"
                printerState: page.home.printerState
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            ConnectionCard {
                objectName: "connectionCard"
                connection: page.home.connection
                onSignInAgainRequested: page.home.signInAgain()
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            SampleCard {
                objectName: "sampleCard"
                printerState: page.home.printerState
                onPreviewRequested: samplePreview.show(page.home.samplePreviewSource())
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            StartupCard {
                objectName: "startupCard"
                visible: page.home.offersStartAtLogin
                home: page.home
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            Item { Layout.preferredHeight: Theme.spacingMedium }
        }
    }

    CardPreview {
        id: samplePreview
        objectName: "samplePreview"
        parent: Overlay.overlay
    }

    HistoryDialog {
        id: historyDialog
        objectName: "historyDialog"
        history: page.home.history
    }

    DiagnosticsDialog {
        id: diagnosticsDialog
        objectName: "diagnosticsDialog"
        parent: Overlay.overlay
        diagnostics: page.home.diagnostics
    }

    PrinterSelectionDialog {
        objectName: "printerSelectionDialog"
        parent: Overlay.overlay
        printerState: page.home.printerState
    }

    Connections {
        target: page.home
        function onLoggedOut() { page.showLogin() }
    }

    Component.onCompleted: page.home.start()
    Component.onDestruction: page.home.dispose()
}
