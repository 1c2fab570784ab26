import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The login screen: binds to its LoginState and forwards the button.
// Enter in a field submits nothing; only the button starts an attempt.
Page {
    id: page
    objectName: "LoginPage"

    signal showHome(account: user)

    readonly property LoginState login: SignInStateFactory.createLoginState(page)

    header: TitleBar { title: "Login" }
    background: Rectangle { color: Theme.surface }

    Connections {
        target: page.login
        function onShowHome(account: user) { page.showHome(account) }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: Theme.spacingExtraLarge
        spacing: Theme.spacingLarge

        Label {
            objectName: "storedSignInProblem"
            Layout.fillWidth: true
            visible: page.login.storedSignInProblem !== ""
            text: page.login.storedSignInProblem
            textFormat: Text.PlainText
            color: Theme.error
            wrapMode: Text.Wrap
        }

        M3TextField {
            objectName: "emailField"
            Layout.fillWidth: true
            label: "Email"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: page.login.emailField
            onTextChanged: page.login.emailField = text
        }

        M3TextField {
            objectName: "passwordField"
            Layout.fillWidth: true
            label: "Password"
            echoMode: TextInput.Password
            passwordCharacter: "•"
            passwordMaskDelay: 0
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            text: page.login.passwordField
            onTextChanged: page.login.passwordField = text
        }

        // The button and, while an attempt runs, the indicator in its place.
        Item {
            Layout.fillWidth: true
            implicitHeight: 48

            M3Button {
                objectName: "loginButton"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !page.login.busy
                text: "Login"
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

        Label {
            objectName: "errorMessage"
            Layout.fillWidth: true
            visible: page.login.hasErrorMessage
            // A server's own message, drawn as written, never as markup.
            textFormat: Text.PlainText
            text: page.login.errorMessage
            color: Theme.error
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
