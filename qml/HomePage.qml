// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Brindlecot.Station

// The station's main screen. Everything it shows comes from
// `home` (a HomeState); clicks are forwarded to it and nothing else.
Page {
    id: page
    objectName: "HomePage"

    required property user account
    signal showLogin

    readonly property HomeState home: HomeStateFactory.createHomeState(page.account, page)

    background: Rectangle {
        color: Theme.surface
    }

    // While the history covers the screen, and while it closes, a click
    // meant for it must not reach a button underneath.
    enabled: !historyDialog.visible

    header: TitleBar {
        objectName: "homeTitleBar"
        title: page.home.title
        lead: page.home.greeting
        name: page.home.userName

        M3IconButton {
            objectName: "refreshPrinters"
            toolTipText: qsTr("Refresh printers")
            glyph: "\u27F3"
            contentColor: Theme.onPrimaryContainer
            enabled: !page.home.printerState.isLoadingPrinters
            onClicked: page.home.printerState.loadPrinters()
        }
        M3IconButton {
            id: historyButton
            objectName: "showHistory"
            visible: page.home.history.isAvailable
            toolTipText: qsTr("Print history")
            contentColor: Theme.onPrimaryContainer
            onClicked: historyDialog.open()

            HistoryIcon {
                anchors.centerIn: parent
                color: historyButton.effectiveColor
            }
        }
        M3IconButton {
            objectName: "showDiagnostics"
            toolTipText: qsTr("Diagnostics")
            glyph: "\u2139"
            contentColor: Theme.onPrimaryContainer
            onClicked: diagnosticsDialog.open()
        }
        M3IconButton {
            objectName: "logout"
            toolTipText: qsTr("Logout")
            glyph: "\u21E5"
            contentColor: Theme.onPrimaryContainer
            // A signed-out station prints nothing: it asks first.
            onClicked: signOutDialog.open()
        }
    }

    StatusBand {
        id: band
        objectName: "statusBand"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        status: page.home.status
        windowWidth: page.Window.width
        windowHeight: page.Window.height
        onHallViewRequested: hallView.open()
    }

    function inBody(target: Item): bool {
        for (let up = target; up; up = up.parent) {
            if (up === scroller)
                return true;
        }
        return false;
    }

    // A station left facing the room: the state and the last card over the
    // whole screen. F11 goes in and out; Escape or a click comes back.
    LazyPopup {
        id: hallView
        owner: page
        popup: Component {
            HallView {
                objectName: "hallView"
                status: page.home.status
            }
        }
    }
    Shortcut {
        sequence: "F11"
        context: Qt.ApplicationShortcut
        onActivated: hallView.opened ? hallView.close() : hallView.open()
    }

    ScrollView {
        id: scroller
        objectName: "homeBody"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: band.bottom
        anchors.bottom: parent.bottom
        // The body takes the page's width, never the other way round: an
        // implicit width from the content would feed back into the page.
        implicitWidth: 0
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        // A control the keyboard reaches below or above the visible part is
        // scrolled into view, with room for its focus ring.
        function reveal(target: Item) {
            const flick = scroller.contentItem as Flickable;
            if (!target || !flick || !page.inBody(target))
                return;
            const at = target.mapToItem(flick.contentItem, 0, 0);
            const room = Theme.spacingLarge;
            if (at.y - room < flick.contentY)
                flick.contentY = Math.max(0, at.y - room);
            else if (at.y + target.height + room > flick.contentY + flick.height)
                flick.contentY = Math.min(flick.contentHeight - flick.height, at.y + target.height + room - flick.height);
        }
        Connections {
            target: page.Window.window
            function onActiveFocusItemChanged() {
                scroller.reveal(page.Window.activeFocusItem);
            }
        }
        // A card above that fills in a moment later (the printers listed
        // after the start) pushes the control the keyboard just reached out
        // of sight again. It is brought back once the cards are laid out,
        // before that frame is drawn; a control reached by a click stays
        // where the pointer left it.
        property bool revealWhenLaidOut: false
        onContentHeightChanged: {
            const focused = page.Window.activeFocusItem as T.Control;
            if (!focused || !page.inBody(focused))
                return;
            if (focused.focusReason === Qt.TabFocusReason || focused.focusReason === Qt.BacktabFocusReason) {
                scroller.revealWhenLaidOut = true;
                page.Window.window.update();
            }
        }
        Connections {
            target: scroller.revealWhenLaidOut ? page.Window.window : null
            // Emitted once the frame's layouts have run, before it is drawn.
            function onAfterAnimating() {
                scroller.revealWhenLaidOut = false;
                scroller.reveal(page.Window.activeFocusItem);
            }
        }

        // On a wide window the cards keep a readable width, centred.
        ColumnLayout {
            width: Math.min(scroller.availableWidth, Theme.contentMaximumWidth)
            x: (scroller.availableWidth - width) / 2
            spacing: Theme.spacingMedium

            Item {
                Layout.preferredHeight: Theme.spacingExtraSmall
            }

            HeldRequestsCard {
                objectName: "heldRequestsCard"
                visible: page.home.heldRequests.count > 0
                held: page.home.heldRequests
                printerState: page.home.printerState
                historyAvailable: page.home.history.isAvailable
                onHistoryRequested: {
                    page.home.showHeldInHistory();
                    historyDialog.open();
                }
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            InterruptedCard {
                objectName: "interruptedCard"
                visible: page.home.interruptedCards.count > 0
                offer: page.home.interruptedCards
                printerState: page.home.printerState
                historyAvailable: page.home.history.isAvailable
                onHistoryRequested: {
                    page.home.showInterruptedInHistory();
                    historyDialog.open();
                }
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            PrinterCard {
                objectName: "printerCard"
                printerState: page.home.printerState
                onRoutesRequested: routesDialog.open()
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
                onPreviewRequested: (samplePreview.get() as CardPreview).show(page.home.samplePreviewSource())
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            StartupCard {
                objectName: "startupCard"
                home: page.home
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            StationsCard {
                objectName: "stationsCard"
                stations: page.home.stations
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingMedium
                Layout.rightMargin: Theme.spacingMedium
            }

            Item {
                Layout.preferredHeight: Theme.spacingMedium
            }
        }
    }

    M3Dialog {
        id: signOutDialog
        objectName: "signOutConfirmation"
        parent: Overlay.overlay
        maximumWidth: 420
        title: qsTr("Sign out?")

        contentItem: Label {
            wrapMode: Text.Wrap
            text: qsTr("The station stops printing until someone signs in again.")
        }

        footer: M3DialogButtons {
            M3Button {
                objectName: "keepSignedIn"
                variant: "text"
                text: qsTr("Cancel")
                onClicked: signOutDialog.close()
            }
            M3Button {
                objectName: "confirmSignOut"
                variant: "text"
                text: qsTr("Sign out")
                onClicked: {
                    signOutDialog.close();
                    page.home.signOut();
                }
            }
        }
    }

    // Made when first opened (LazyPopup), so they cost the first frame nothing.
    LazyPopup {
        id: samplePreview
        owner: page
        popup: Component {
            CardPreview {
                objectName: "samplePreview"
                parent: Overlay.overlay
            }
        }
    }

    LazyPopup {
        id: historyDialog
        owner: page
        popup: Component {
            HistoryDialog {
                objectName: "historyDialog"
                history: page.home.history
            }
        }
    }

    LazyPopup {
        id: diagnosticsDialog
        owner: page
        popup: Component {
            DiagnosticsDialog {
                objectName: "diagnosticsDialog"
                parent: Overlay.overlay
                diagnostics: page.home.diagnostics
            }
        }
    }

    PrinterSelectionDialog {
        objectName: "printerSelectionDialog"
        parent: Overlay.overlay
        printerState: page.home.printerState
    }

    LazyPopup {
        id: routesDialog
        owner: page
        popup: Component {
            PrinterRoutesDialog {
                objectName: "printerRoutesDialog"
                parent: Overlay.overlay
                routes: page.home.printerState.boardRoutes
            }
        }
    }

    Connections {
        target: page.home
        function onLoggedOut() {
            page.showLogin();
        }
    }
}
