import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import "home"

// PrinterApp: the station's one window. It sets the title, the look (the
// Material 3 light scheme of `Theme`) and the first screen, the start-up
// gate. Every later change of screen replaces the current one on `stack`;
// there is no way back.
ApplicationWindow {
    id: window
    objectName: "PrinterApp"
    width: 480
    height: 760
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Brindlecot Printing Tool"
    color: Theme.surface

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface

    // Sentence case everywhere: Qt's Material style would set button labels
    // in capitals.
    font.capitalization: Font.MixedCase

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: authCheck
    }

    // Leaving a screen replaces it; the replaced page and its state end.
    function showLogin() { stack.replace(loginScreen) }
    function showHome(user) { stack.replace(homeScreen, { "user": user }) }

    Component {
        id: authCheck
        AuthCheckPage {
            onShowHome: user => window.showHome(user)
            onShowLogin: window.showLogin()
        }
    }

    Component {
        id: loginScreen
        LoginPage {
            onShowHome: user => window.showHome(user)
        }
    }

    Component {
        id: homeScreen
        HomePage {
            onShowLogin: window.showLogin()
        }
    }

    // Notices sit over whichever screen is shown, one at a time.
    NoticeBar {
        objectName: "noticeBar"
        noticeQueue: Notices
        z: 10
    }
}
