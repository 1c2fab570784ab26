import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brindlecot.Station

// The title bar of a screen: the title on the left and the screen's icon
// buttons (children of this item) on the right. The bar is drawn in
// `barColor`, the inverse primary of the scheme unless a screen chooses
// another role.
ToolBar {
    id: control

    property string title
    property color barColor: Theme.inversePrimary
    property color contentColor: Theme.onPrimaryContainer
    default property alias actions: actionRow.data

    implicitHeight: 64
    Material.elevation: 0
    Material.foreground: contentColor

    background: Rectangle { color: control.barColor }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingLarge
        anchors.rightMargin: Theme.spacingExtraSmall
        spacing: Theme.spacingExtraSmall

        // A title may hold a user's name from the service: drawn as written.
        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: control.title
            elide: Text.ElideRight
            font.pixelSize: 22
            color: control.contentColor
            verticalAlignment: Text.AlignVCenter
        }

        Row {
            id: actionRow
            spacing: 0
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
