// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Layouts
import Brindlecot.Station

// An M3Dialog's own buttons (its `footer`): in a row at the bottom right,
// the dialog's closing action last.
FocusScope {
    default property alias buttons: row.data

    // The first button takes the keyboard; its focus ring shows only when
    // `reason` is the keyboard's (a dialog opened by Tab and Return), not
    // after a click.
    function focusFirst(reason: int) {
        for (let i = 0; i < row.children.length; ++i) {
            const button = row.children[i];
            if (button.visible && button.enabled && button.activeFocusOnTab) {
                button.forceActiveFocus(reason);
                return;
            }
        }
    }

    implicitWidth: row.implicitWidth + Theme.spacingLarge
    implicitHeight: row.implicitHeight + Theme.spacingLarge

    RowLayout {
        id: row
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingLarge
        spacing: Theme.spacingSmall
    }
}
