import QtQuick
import QtQuick.Controls

// The start-up gate: a progress indicator and nothing else, while its state
// decides between the home screen and the login screen.
Page {
    id: page
    objectName: "AuthCheck"

    signal showHome(var user)
    signal showLogin()

    readonly property var gate: SignInScreens.newAuthCheck(page)

    background: Rectangle { color: Theme.surface }

    BusyIndicator {
        objectName: "authCheckProgress"
        anchors.centerIn: parent
        running: true
    }

    Connections {
        target: page.gate
        function onShowHome(user) { page.showHome(user) }
        function onShowLogin() { page.showLogin() }
    }

    Component.onCompleted: gate.checkStoredSignIn()
}
