// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import Brindlecot.Station

// The card as it will print, drawn from the same PDF bytes that go to the
// printer. `show(source)` opens it on an image source from the state.
M3Dialog {
    id: dialog

    property string source: ""
    // The game shown, for the title; empty for the sample.
    property string gameName: ""
    // The history entry shown, which "Reprint" sends again; -1: none.
    property int entryId: -1
    signal reprintRequested(int entryId)

    function show(imageSource: string) {
        showGame(imageSource, "", -1);
    }
    function showGame(imageSource: string, name: string, entry: int) {
        if (imageSource === "")
            return;
        source = imageSource;
        gameName = name;
        entryId = entry;
        open();
    }

    title: dialog.gameName !== "" ? qsTr("Preview: %1").arg(dialog.gameName) : qsTr("Preview")
    maximumWidth: 360
    // The card is long: the dialog takes the window's height.
    height: parent ? parent.height - 2 * Theme.spacingExtraLarge : 600

    // The card on its white paper, scaled to the dialog, scrolling when the
    // window is too short for it.
    Flickable {
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: paper.height
        ScrollBar.vertical: ScrollBar {
        }

        Rectangle {
            id: paper
            width: parent.width
            height: picture.implicitHeight > 0 ? picture.implicitHeight * width / picture.implicitWidth : 0
            color: "white"
            border.color: Theme.outlineVariant
            Image {
                id: picture
                objectName: "previewImage"
                anchors.fill: parent
                source: dialog.source
                cache: false
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
        }
    }

    footer: M3DialogButtons {
        M3Button {
            objectName: "reprintFromPreview"
            visible: dialog.entryId >= 0
            variant: "text"
            text: qsTr("Reprint")
            onClicked: {
                dialog.close();
                dialog.reprintRequested(dialog.entryId);
            }
        }
        M3Button {
            objectName: "closePreview"
            variant: "text"
            text: qsTr("Close")
            onClicked: dialog.close()
        }
    }
}
