// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import Brindlecot.Station

// A button's icon, when it has one, and its label, centred together as one
// line in the button's content area; a label too long for it is cut at its
// end.
Item {
    id: content

    property string text
    property font font
    property color color
    property url iconSource
    property real iconSize: Theme.buttonIconSize
    property color iconColor: color
    property real spacing: 0

    readonly property bool hasIcon: String(iconSource) !== ""
    readonly property real iconRoom: hasIcon ? iconSize + spacing : 0

    implicitWidth: iconRoom + label.implicitWidth
    implicitHeight: Math.max(label.implicitHeight, hasIcon ? iconSize : 0)

    TintedIcon {
        visible: content.hasIcon
        x: label.x - content.iconRoom
        anchors.verticalCenter: parent.verticalCenter
        width: content.iconSize
        height: content.iconSize
        source: content.iconSource
        color: content.iconColor
    }
    Text {
        id: label
        width: Math.min(implicitWidth, content.width - content.iconRoom)
        x: content.iconRoom + (content.width - content.iconRoom - width) / 2
        y: (content.height - height) / 2
        text: content.text
        font: content.font
        color: content.color
        elide: Text.ElideRight
    }
}
