import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    objectName: "PrinterApp"
    width: 420
    height: 720
    visible: true
    title: "Brindlecot Printing Tool"

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Page {
            objectName: "AuthCheck"
            BusyIndicator { anchors.centerIn: parent; running: true }
        }
    }
}
