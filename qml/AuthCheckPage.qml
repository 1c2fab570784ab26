// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brindlecot.Station

// The start-up gate: a progress indicator while its state decides between
// the home screen and the login screen and, while the service cannot be
// reached, why and when it is tried again, with "Try now" and the
// diagnostics (the sign-in is kept meanwhile); while the keyring holding the
// sign-in is locked, that it is and a way to sign in again instead.
Page {
    id: page
    objectName: "AuthCheckPage"

    signal showHome(user account)
    signal showLogin

    readonly property AuthCheckState gate: SignInStateFactory.createAuthCheckState(page)

    background: Rectangle {
        color: Theme.surface
    }

    // Read from across the hall while the start waits: what stops it as a
    // heading, why in large type, and "Try now" for the person who has just
    // mended it; the same diagnostics as on the home screen.
    Column {
        id: report
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, Theme.contentMaximumWidth)
        spacing: Theme.spacingMedium

        BusyIndicator {
            id: progress
            objectName: "authCheckProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
        }

        Label {
            objectName: "offlineTitle"
            width: parent.width
            visible: page.gate.title !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.gate.title
            color: Theme.onSurface
            font: Theme.headlineLarge
        }

        Label {
            objectName: "offlineStatus"
            width: parent.width
            visible: page.gate.offline || page.gate.keyringLocked
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.gate.status
            color: Theme.error
            font: Theme.bodyLargeEmphasized
        }

        Label {
            objectName: "offlineReason"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            // The network's or the service's own words, drawn as written.
            textFormat: Text.PlainText
            visible: text !== ""
            text: page.gate.reason
            color: Theme.onSurface
            font: Theme.headlineSmall
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }

        Label {
            objectName: "offlineNextTry"
            width: parent.width
            visible: page.gate.offline || page.gate.keyringLocked
            horizontalAlignment: Text.AlignHCenter
            text: page.gate.secondsUntilRetry > 0 ? qsTr("Next try in %1 s").arg(page.gate.secondsUntilRetry) : qsTr("Trying again…")
            color: Theme.onSurfaceVariant
        }

        Flow {
            objectName: "offlineActions"
            visible: page.gate.offline || page.gate.keyringLocked
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            spacing: Theme.spacingSmall

            M3Button {
                objectName: "tryNowButton"
                variant: "filled"
                enabled: page.gate.canTryNow
                text: qsTr("Try now")
                onClicked: page.gate.tryNow()
            }
            M3Button {
                objectName: "signInAgainButton"
                visible: page.gate.keyringLocked
                variant: "outlined"
                text: qsTr("Sign in again")
                onClicked: page.gate.signInAgain()
            }
            M3Button {
                objectName: "showStartupDiagnostics"
                variant: "text"
                text: qsTr("Diagnostics")
                onClicked: diagnosticsDialog.open()
            }
        }
    }

    // Made when first opened, so it costs the first frame nothing.
    LazyPopup {
        id: diagnosticsDialog
        owner: page
        popup: Component {
            DiagnosticsDialog {
                objectName: "startupDiagnosticsDialog"
                parent: Overlay.overlay
                diagnostics: HomeStateFactory.createStartupDiagnostics(page.gate, page)
            }
        }
    }

    Connections {
        target: page.gate
        function onShowHome(account: user) {
            page.showHome(account);
        }
        function onShowLogin() {
            page.showLogin();
        }
    }

    Component.onCompleted: page.gate.checkStoredSignIn()
}
