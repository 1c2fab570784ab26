// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindlecot.Station

// "Diagnostics": what someone helping over the phone asks first (version,
// settings file, addresses, printer, log file, whether the computer is kept
// awake, the connection's latest changes), and "Copy report" to paste all of
// it into a message.
M3Dialog {
    id: dialog

    required property DiagnosticsState diagnostics

    title: qsTr("Diagnostics")
    maximumWidth: 560

    component Fact: ColumnLayout {
        required property string label
        required property string value
        property string valueName
        // A fact not known here (no switch before sign-in) is left out.
        visible: value !== ""
        Layout.fillWidth: true
        spacing: 0
        Label {
            text: parent.label
            color: Theme.grey
            font: Theme.labelMedium
        }
        // Paths, addresses and printer names are shown as they are.
        Label {
            objectName: parent.valueName
            Layout.fillWidth: true
            text: parent.value
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
        }
    }

    // The dialog's one child: it takes the content area, and the dialog
    // grows to the facts' height until the window is too short.
    ScrollView {
        id: scroller
        anchors.fill: parent
        implicitWidth: 0
        implicitHeight: facts.implicitHeight
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        // On a short window (800×600) the facts do not all fit: the bar
        // says there are more, not only while they move.
        ScrollBar.vertical.policy: scroller.contentHeight > scroller.availableHeight ? ScrollBar.AlwaysOn
                                                                                     : ScrollBar.AsNeeded

        ColumnLayout {
            id: facts
            // Beside the bar, whether it shows or not: a width that follows
            // the bar would wrap the facts anew each time it comes.
            width: scroller.availableWidth - scroller.ScrollBar.vertical.width
            spacing: Theme.detailSpacing

            Fact {
                label: qsTr("Version")
                value: dialog.diagnostics.version
                valueName: "diagnosticsVersion"
            }
            Fact {
                label: qsTr("Settings file")
                value: dialog.diagnostics.settingsFile
                valueName: "diagnosticsSettingsFile"
            }
            Fact {
                label: qsTr("API address")
                value: dialog.diagnostics.apiAddress
                valueName: "diagnosticsApiAddress"
            }
            Fact {
                label: qsTr("WebSocket address")
                value: dialog.diagnostics.websocketAddress
                valueName: "diagnosticsWebsocketAddress"
            }
            Fact {
                label: qsTr("Signed in as")
                value: dialog.diagnostics.account
                valueName: "diagnosticsAccount"
            }
            Fact {
                label: qsTr("Chosen printer")
                value: dialog.diagnostics.chosenPrinter
                valueName: "diagnosticsPrinter"
            }
            Fact {
                label: qsTr("Printer state")
                value: dialog.diagnostics.printerState
                valueName: "diagnosticsPrinterState"
            }
            Fact {
                label: qsTr("Log file")
                value: dialog.diagnostics.logFile
                valueName: "diagnosticsLogFile"
            }
            Fact {
                label: qsTr("Sleep")
                value: dialog.diagnostics.keepAwake
                valueName: "diagnosticsKeepAwake"
            }

            Label {
                text: qsTr("Connection changes")
                color: Theme.grey
                font: Theme.labelMedium
            }
            Repeater {
                model: dialog.diagnostics.connectionChanges
                delegate: Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    footer: M3DialogButtons {
        M3Button {
            objectName: "copyReport"
            variant: "tonal"
            text: qsTr("Copy report")
            onClicked: dialog.diagnostics.copyReport()
        }
        M3Button {
            objectName: "closeDiagnostics"
            variant: "text"
            text: qsTr("Close")
            onClicked: dialog.close()
        }
    }
}
