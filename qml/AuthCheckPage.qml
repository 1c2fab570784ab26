import QtQuick
import QtQuick.Controls
import Brindlecot.Station

// The start-up gate: a progress indicator and nothing else, while its state
// decides between the home screen and the login screen.
Page {
    id: page
    objectName: "AuthCheck"

    signal showHome(account: user)
    signal showLogin()

    readonly property AuthCheckState gate: SignInStateFactory.createAuthCheckState(page)

    background: Rectangle { color: Theme.surface }

    BusyIndicator {
        objectName: "authCheckProgress"
        anchors.centerIn: parent
        running: true
    }

    Connections {
        target: page.gate
        function onShowHome(account: user) { page.showHome(account) }
        function onShowLogin() { page.showLogin() }
    }

    Component.onCompleted: page.gate.checkStoredSignIn()
}
