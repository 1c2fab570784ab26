import QtQuick
import QtQuick.Layouts
import Brindlecot.Station

// An M3Dialog's own buttons (its `footer`): in a row at the bottom right,
// the dialog's closing action last.
Item {
    default property alias buttons: row.data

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
