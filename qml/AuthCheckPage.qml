// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import Brindlecot.Station

// The start-up gate: a progress indicator while its state decides between
// the home screen and the login screen and, while the service cannot be
// reached, why and when it is tried again (the sign-in is kept meanwhile);
// while the keyring holding the sign-in is locked, that it is and a way to
// sign in again instead.
Page {
    id: page
    objectName: "AuthCheckPage"

    signal showHome(user account)
    signal showLogin

    readonly property AuthCheckState gate: SignInStateFactory.createAuthCheckState(page)

    background: Rectangle {
        color: Theme.surface
    }

    BusyIndicator {
        id: progress
        objectName: "authCheckProgress"
        anchors.centerIn: parent
        running: true
    }

    Column {
        objectName: "offlineReport"
        anchors.top: progress.bottom
        anchors.topMargin: Theme.spacingExtraLarge
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.spacingExtraLarge
        spacing: Theme.spacingSmall
        visible: page.gate.offline || page.gate.keyringLocked

        Label {
            objectName: "offlineStatus"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.gate.status
            color: Theme.error
            font: Theme.bodyExtraLarge
        }

        Label {
            objectName: "offlineReason"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            // The network's or the service's own words, drawn as written.
            textFormat: Text.PlainText
            visible: text !== ""
            text: page.gate.reason
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }

        Label {
            objectName: "offlineNextTry"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.gate.secondsUntilRetry > 0 ? qsTr("Next try in %1 s").arg(page.gate.secondsUntilRetry) : qsTr("Trying again…")
            color: Theme.onSurfaceVariant
        }

        M3Button {
            objectName: "signInAgainButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.gate.keyringLocked
            variant: "outlined"
            text: qsTr("Sign in again")
            onClicked: page.gate.signInAgain()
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
