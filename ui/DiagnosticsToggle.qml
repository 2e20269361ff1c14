import QtQuick
import Talvor

// "Show Diagnostics" / "Hide Diagnostics" under the connection state: a click
// anywhere on the row, the blank part right of the words included, flips the
// view flag. It saves nothing and asks the link for nothing.
Text {
    id: root
    text: AppState.diagnostics_visible ? "Hide Diagnostics" : "Show Diagnostics"
    textFormat: Text.PlainText
    color: Theme.accent
    font.pixelSize: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    MouseArea {
        objectName: "touch"
        anchors.fill: parent
        onClicked: AppState.diagnostics_visible = !AppState.diagnostics_visible
    }
}
