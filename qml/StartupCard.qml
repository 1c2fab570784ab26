// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The home screen's "Running all day" card: the switch that has the user's
// desktop session start the station at log-in, since a station that is not
// running prints nothing, and the one that keeps the computer from sleeping
// by itself while signed in, since a sleeping one prints nothing either.
M3Card {
    id: card

    required property HomeState home

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingExtraSmall

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            visible: card.home.offersStartAtLogin

            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("Start when I log in")
                font: Theme.bodyLargeEmphasized
            }
            M3Switch {
                id: startSwitch
                objectName: "startAtLogin"
                text: qsTr("Start when I log in")
                checked: card.home.startsAtLogin
                // The state decides: a write that fails leaves the switch
                // where the entry is.
                onToggled: {
                    card.home.startsAtLogin = checked;
                    checked = Qt.binding(() => card.home.startsAtLogin);
                }
            }
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            visible: card.home.offersStartAtLogin
            color: Theme.grey
            text: qsTr("Opens the station by itself when you log in to this computer.")
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium

            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("Keep this computer awake while signed in")
                font: Theme.bodyLargeEmphasized
            }
            M3Switch {
                objectName: "keepAwake"
                text: qsTr("Keep this computer awake while signed in")
                checked: card.home.keepsAwake
                onToggled: {
                    card.home.keepsAwake = checked;
                    checked = Qt.binding(() => card.home.keepsAwake);
                }
            }
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.grey
            text: qsTr("Stops it going to sleep by itself, which would miss every card sent meanwhile.")
        }
    }
}
