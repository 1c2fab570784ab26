import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brindlecot.Station

// The card as it will print, drawn from the same PDF bytes that go to the
// printer. `show(source)` opens it on an image source from the state.
Dialog {
    id: dialog

    property string source: ""

    function show(imageSource: string) {
        if (imageSource === "")
            return
        source = imageSource
        open()
    }

    title: "Preview"
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 32, 360) : 320
    height: parent ? parent.height - 48 : 600

    Material.background: Theme.surfaceContainerHigh
    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh
    }

    // The card on its white paper, scaled to the dialog, scrolling when the
    // window is too short for it.
    Flickable {
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: paper.height
        ScrollBar.vertical: ScrollBar {}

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

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        M3Button {
            objectName: "closePreview"
            variant: "text"
            text: "Close"
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: dialog.close()
        }
    }
}
