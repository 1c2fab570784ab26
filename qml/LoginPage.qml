// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The login screen: binds to its LoginState and forwards the button.
// Return or Enter in a field submits, as the button does; the e-mail field
// has the keyboard from the start.
Page {
    id: page
    objectName: "LoginPage"

    signal showHome(user account)

    readonly property LoginState login: SignInStateFactory.createLoginState(page)

    header: TitleBar {
        title: qsTr("Login")
    }
    background: Rectangle {
        color: Theme.surface
    }

    Connections {
        target: page.login
        function onShowHome(account: user) {
            page.showHome(account);
        }
    }

    // Nothing below moves when a message appears: the form's place is
    // fixed, and the message takes room kept for it.
    ColumnLayout {
        id: form
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: Theme.spacingExtraLarge
        spacing: Theme.spacingLarge

        Label {
            objectName: "storedSignInProblem"
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            visible: page.login.storedSignInProblem !== ""
            text: page.login.storedSignInProblem
            textFormat: Text.PlainText
            color: Theme.error
            wrapMode: Text.Wrap
        }

        // Said before the password is sent, not after on the home screen.
        Label {
            objectName: "loginCleartextWarning"
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            visible: page.login.cleartextWarning !== ""
            text: page.login.cleartextWarning
            textFormat: Text.PlainText
            color: Theme.orange
            wrapMode: Text.Wrap
        }

        M3TextField {
            id: emailField
            objectName: "emailField"
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            label: qsTr("Email")
            focus: true
            reservesSupportingLine: true
            marked: page.login.errorConcernsCredentials
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: page.login.emailField
            onTextChanged: page.login.emailField = text
            onAccepted: page.submit()
        }

        M3TextField {
            objectName: "passwordField"
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            label: qsTr("Password")
            reservesSupportingLine: true
            // "Invalid email or password" belongs to what was typed.
            errorText: page.login.errorConcernsCredentials ? page.login.errorMessage : ""
            echoMode: TextInput.Password
            passwordCharacter: "•"
            passwordMaskDelay: 0
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            text: page.login.passwordField
            onTextChanged: page.login.passwordField = text
            onAccepted: page.submit()
        }

        // The button and, while an attempt runs, the indicator in its place.
        Item {
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.contentMaximumWidth
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: 48

            M3Button {
                objectName: "loginButton"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !page.login.busy
                text: qsTr("Login")
                onClicked: page.login.signIn()
            }

            BusyIndicator {
                objectName: "loginProgress"
                anchors.centerIn: parent
                height: parent.height
                width: height
                visible: page.login.busy
                running: page.login.busy
            }
        }
    }

    // Below the form rather than in it, so that the form stays put.
    Label {
        objectName: "errorMessage"
        anchors.top: form.bottom
        anchors.topMargin: Theme.spacingLarge
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(form.width, Theme.contentMaximumWidth)
        visible: page.login.hasErrorMessage && !page.login.errorConcernsCredentials
        // A server's own message, drawn as written, never as markup.
        textFormat: Text.PlainText
        text: page.login.errorMessage
        color: Theme.error
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    function submit() {
        if (!page.login.busy)
            page.login.signIn();
    }

    StackView.onActivated: emailField.forceActiveFocus()
}
