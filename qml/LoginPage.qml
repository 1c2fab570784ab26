import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The login screen: binds to its LoginScreen state and forwards the button.
// Enter in a field submits nothing; only the button starts an attempt.
Page {
    id: page
    objectName: "LoginScreen"

    signal showHome(account: user)

    readonly property LoginState screen: SignInStateFactory.createLoginState(page)

    header: TitleBar { title: "Login" }
    background: Rectangle { color: Theme.surface }

    Connections {
        target: page.screen
        function onShowHome(account: user) { page.showHome(account) }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 24
        spacing: 16

        Label {
            objectName: "storedSignInProblem"
            Layout.fillWidth: true
            visible: page.screen.storedSignInProblem !== ""
            text: page.screen.storedSignInProblem
            textFormat: Text.PlainText
            color: Theme.error
            wrapMode: Text.Wrap
        }

        M3TextField {
            objectName: "emailField"
            Layout.fillWidth: true
            label: "Email"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: page.screen.emailField
            onTextChanged: page.screen.emailField = text
        }

        M3TextField {
            objectName: "passwordField"
            Layout.fillWidth: true
            label: "Password"
            echoMode: TextInput.Password
            passwordCharacter: "•"
            passwordMaskDelay: 0
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            text: page.screen.passwordField
            onTextChanged: page.screen.passwordField = text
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
                visible: !page.screen.busy
                text: "Login"
                onClicked: page.screen.signIn()
            }

            BusyIndicator {
                objectName: "loginProgress"
                anchors.centerIn: parent
                height: parent.height
                width: height
                visible: page.screen.busy
                running: page.screen.busy
            }
        }

        Label {
            objectName: "errorMessage"
            Layout.fillWidth: true
            visible: page.screen.hasErrorMessage
            // A server's own message, drawn as written, never as markup.
            textFormat: Text.PlainText
            text: page.screen.errorMessage
            color: Theme.error
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
