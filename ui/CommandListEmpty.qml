import QtQuick
import QtQuick.Layouts
import Talvor

// The line shown instead of command rows; its wording follows the filter tab
// alone, whatever the search.
Text {
    text: AppState.command_filter === 1 ? "No commands assigned yet." : "No commands available."
    textFormat: Text.PlainText
    color: Theme.textSecondary
    font.pixelSize: 13
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignTop
    wrapMode: Text.NoWrap
    Layout.fillWidth: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
