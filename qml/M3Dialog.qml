import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
    height: parent ? Math.min(implicitHeight, parent.height - 64) : implicitHeight

    // A plain surface: the style's elevated background is drawn through a
    // layer effect that some renderers leave blank.
    Material.background: Theme.surfaceContainerHigh
    background: Rectangle {
        radius: Theme.radiusDialog
        color: Theme.surfaceContainerHigh
    }
}
