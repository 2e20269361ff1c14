import QtQuick
import QtQuick.Layouts

// The paragraph that explains a settings section, wrapped to the column's
// width. Its colour may be changed by the page that shows it.
Text {
    textFormat: Text.PlainText
    color: Theme.textSecondary
    font.pixelSize: 12
    wrapMode: Text.WordWrap
    clip: true
    Layout.fillWidth: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
