// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brindlecot.Station

// The station's one window. It sets the title, the look (the
// Material 3 light scheme of `Theme`) and the first screen, the start-up
// gate. Every later change of screen replaces the current one on `stack`;
// there is no way back.
ApplicationWindow {
    id: stationWindow
    objectName: "Main"
    // As tall as the screen allows, up to 760 px: a 1080p screen at a scale
    // factor of 2 is 540 logical px tall, panels included.
    width: 480
    height: Math.max(minimumHeight, Math.min(760, Screen.desktopAvailableHeight - 2 * Theme.spacingExtraLarge))
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: qsTr("Brindlecot Printing Tool")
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
        // A click during a change of screen would land on a page that is
        // leaving or not yet settled.
        enabled: !stack.busy
    }

    // Leaving a screen replaces it; the replaced page and its state end.
    function showLogin() {
        stack.replace(loginScreen);
    }
    function showHome(account: user) {
        stack.replace(homeScreen, {
                "account": account
            });
    }

    Component {
        id: authCheck
        AuthCheckPage {
        }
    }
    Component {
        id: loginScreen
        LoginPage {
        }
    }
    Component {
        id: homeScreen
        HomePage {
        }
    }

    // The page on show, by kind (null while another kind is shown): only the
    // current page can ask to leave, and a replaced page's late signal is
    // not heard.
    readonly property AuthCheckPage gatePage: stack.currentItem as AuthCheckPage
    readonly property LoginPage loginPage: stack.currentItem as LoginPage
    readonly property HomePage homePage: stack.currentItem as HomePage

    Connections {
        target: stationWindow.gatePage
        function onShowHome(account: user) {
            stationWindow.showHome(account);
        }
        function onShowLogin() {
            stationWindow.showLogin();
        }
    }
    Connections {
        target: stationWindow.loginPage
        function onShowHome(account: user) {
            stationWindow.showHome(account);
        }
    }
    Connections {
        target: stationWindow.homePage
        function onShowLogin() {
            stationWindow.showLogin();
        }
    }

    // A closed station prints nothing: while signed in, closing asks first.
    property bool quitConfirmed: false
    onClosing: close => {
        if (stationWindow.homePage !== null && !stationWindow.quitConfirmed) {
            close.accepted = false;
            quitDialog.open();
        }
    }

    M3Dialog {
        id: quitDialog
        objectName: "quitConfirmation"
        parent: Overlay.overlay
        maximumWidth: 420
        title: qsTr("Stop receiving print requests?")
        closePolicy: Popup.CloseOnEscape

        contentItem: Label {
            wrapMode: Text.Wrap
            text: qsTr("While the station is closed, cards sent to it are not printed.")
        }

        footer: M3DialogButtons {
            M3Button {
                objectName: "keepRunning"
                variant: "text"
                text: qsTr("Keep running")
                onClicked: quitDialog.close()
            }
            M3Button {
                objectName: "quitStation"
                variant: "text"
                text: qsTr("Quit")
                onClicked: {
                    stationWindow.quitConfirmed = true;
                    quitDialog.close();
                    stationWindow.close();
                }
            }
        }
    }

    // Notices sit over whichever screen is shown, one at a time.
    // Over the dialogs and their scrim too: a dialog's own notice ("Report
    // copied ...") must be seen while the dialog is open.
    NoticeBar {
        objectName: "noticeBar"
        parent: Overlay.overlay
        z: 1000
    }
}
