// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// "Stations of this account": this station's name, "Print every card here",
// the other stations heard on the account's channel, each on a line that
// `stations` keeps current (a station gone silent is shown in red), and the
// venue code that seals what the stations tell each other.
M3Card {
    id: card

    required property StationsState stations
    // The code being typed is shown in clear while this is on.
    property bool typedShown: false

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingSmall

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("Stations of this account")
            font: Theme.headlineMedium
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
                text: qsTr("Print every card here")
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

        Label {
            objectName: "venueCodeProtection"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: card.stations.protectionLine
            color: card.stations.venueCodeSet ? Theme.onSurface : Theme.error
        }

        M3TextField {
            id: codeField
            objectName: "venueCodeField"
            Layout.fillWidth: true
            label: qsTr("Venue code (the same on every station)")
            errorText: card.stations.venueCodeProblem
            echoMode: card.typedShown ? TextInput.Normal : TextInput.Password
            passwordCharacter: "•"
            passwordMaskDelay: 0
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            maximumLength: 128
            onAccepted: card.setTypedCode()
        }

        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall

            M3Button {
                objectName: "venueCodeTypedShown"
                variant: "text"
                text: card.typedShown ? qsTr("Hide typing") : qsTr("Show typing")
                onClicked: card.typedShown = !card.typedShown
            }
            M3Button {
                objectName: "setVenueCode"
                variant: "tonal"
                enabled: codeField.length > 0
                text: qsTr("Set")
                onClicked: card.setTypedCode()
            }
            M3Button {
                objectName: "removeVenueCode"
                visible: card.stations.venueCodeSet
                variant: "text"
                text: qsTr("Remove")
                onClicked: card.stations.removeVenueCode()
            }
            M3Button {
                objectName: "showVenueCode"
                visible: card.stations.venueCodeSet
                variant: "text"
                text: card.stations.shownVenueCode.length > 0 ? qsTr("Hide code") : qsTr("Show code")
                onClicked: card.stations.showVenueCode(card.stations.shownVenueCode.length === 0)
            }
        }

        Label {
            objectName: "shownVenueCode"
            visible: text.length > 0
            Layout.fillWidth: true
            wrapMode: Text.WrapAnywhere
            // Typed by a person: drawn as written.
            textFormat: Text.PlainText
            text: card.stations.shownVenueCode
            font: Theme.bodyLargeEmphasized
        }
    }

    // Kept: the field empties, so the code is not left on the screen.
    function setTypedCode() {
        if (card.stations.setVenueCode(codeField.text))
            codeField.clear();
    }
}
