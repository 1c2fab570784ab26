// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// The home screen's "Running all day" card: the switch that has the user's
// desktop session start the station at log-in, since a station that is not
// running prints nothing.
M3Card {
    id: card

    required property HomeState home

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingExtraSmall

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium

            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("Start when I log in")
                font: Theme.titleMedium
            }
            M3Switch {
                id: startSwitch
                objectName: "startAtLogin"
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
            color: Theme.grey
            text: qsTr("Opens the station by itself when you log in to this computer.")
        }
    }
}
