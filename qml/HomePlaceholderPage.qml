import QtQuick
import QtQuick.Controls
import "controls"

// Stands in for the home screen until it exists: greets the signed-in user.
Page {
    id: page
    objectName: "HomePlaceholder"

    property var user

    header: TitleBar { title: "Welcome, " + (page.user ? page.user.name : "") }
    background: Rectangle { color: Theme.surface }
}
