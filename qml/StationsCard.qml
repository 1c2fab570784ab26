// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// "Stations of this account": this station's name, "Print every card here",
// and the other stations heard on the account's channel, each on a line that
// `stations` keeps current; a station gone silent is shown in red.
M3Card {
    id: card

    required property StationsState stations

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingSmall

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("Stations of this account")
            font: Theme.titleMedium
        }

        M3TextField {
            id: nameField
            objectName: "stationName"
            Layout.fillWidth: true
            label: qsTr("This station's name")
            text: card.stations.stationName
            maximumLength: 64
            // Kept when the field is left or Enter is pressed; the state
            // decides, and the field shows what it kept.
            onEditingFinished: {
                card.stations.stationName = text;
                text = Qt.binding(() => card.stations.stationName);
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("Print every card here")
            }
            M3Switch {
                objectName: "printsEveryCard"
                checked: card.stations.printsEveryCard
                onToggled: {
                    card.stations.printsEveryCard = checked;
                    checked = Qt.binding(() => card.stations.printsEveryCard);
                }
            }
        }

        Label {
            objectName: "stationsSummary"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.grey
            text: card.stations.summary
        }

        Repeater {
            objectName: "otherStations"
            model: card.stations.others
            delegate: Label {
                required property int index
                required property string line
                required property bool gone
                objectName: "otherStation" + index
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                // A station's name comes from outside: drawn as written.
                textFormat: Text.PlainText
                text: line
                color: gone ? Theme.error : Theme.onSurface
            }
        }
    }
}
