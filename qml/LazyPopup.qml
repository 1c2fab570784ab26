// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Templates as T

// A popup made the first time it is wanted, as a child of `owner`: a page
// starts without building the dialogs nobody has opened yet, which put off
// the home screen's first frame.
QtObject {
    id: lazy

    required property Component popup
    required property QtObject owner
    property T.Popup made: null

    readonly property bool visible: lazy.made !== null && lazy.made.visible
    readonly property bool opened: lazy.made !== null && lazy.made.opened

    function get(): T.Popup {
        if (lazy.made === null)
            lazy.made = lazy.popup.createObject(lazy.owner) as T.Popup;
        return lazy.made;
    }
    function open() {
        lazy.get().open();
    }
    function close() {
        if (lazy.made !== null)
            lazy.made.close();
    }
}
