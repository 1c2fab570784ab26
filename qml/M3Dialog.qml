// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Brindlecot.Station

// A Material 3 dialog, the one every dialog of the station is made from:
// modal, centred over its parent (give it `parent: Overlay.overlay`), no
// wider than `maximumWidth` and no taller than the window allows, on a plain
// rounded surface. Escape or a click outside closes it unless `closePolicy`
// says otherwise. Buttons go in an `M3DialogButtons` footer.
Dialog {
    id: dialog

    property int maximumWidth: 480

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 2 * Theme.spacingLarge, maximumWidth) : 320
    // As tall as the content needs, scrolling once the window is too short.
    height: parent ? Math.min(implicitHeight, parent.height - 2 * Theme.dialogMargin) : implicitHeight

    // A plain surface: the style's elevated background is drawn through a
    // layer effect that some renderers leave blank.
    Material.background: Theme.surfaceContainerHigh
    background: Rectangle {
        radius: Theme.radiusDialog
        color: Theme.surfaceContainerHigh
    }

    // The title in the size of every heading (the cards' titles), on the
    // dialog's own surface.
    header: Label {
        objectName: "dialogTitle"
        visible: dialog.title !== ""
        text: dialog.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.headlineMedium
        color: Theme.onSurface
        topPadding: Theme.spacingExtraLarge
        leftPadding: Theme.spacingExtraLarge
        rightPadding: Theme.spacingExtraLarge
        bottomPadding: Theme.spacingLarge
    }

    // The scrim under a dialog, in the scheme's scrim colour.
    Overlay.modal: Rectangle {
        color: Theme.withOpacity(Theme.scrim, 0.32)
    }

    // The first button of the footer has the keyboard when the dialog opens,
    // so Return answers it and the focus ring shows where Tab starts.
    // Its ring shows only when the dialog was opened from the keyboard: the
    // control that opened it had the keyboard's focus.
    property bool openedByKeyboard: false
    onAboutToShow: {
        const opener = dialog.parent ? dialog.parent.Window.activeFocusItem as T.Control : null;
        dialog.openedByKeyboard = opener !== null && opener.visualFocus;
    }
    onOpened: {
        const buttons = dialog.footer as M3DialogButtons;
        if (buttons)
            buttons.focusFirst(dialog.openedByKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason);
    }
}
