import QtQuick
import QtQuick.Layouts

// The title above a settings section: one line of capitals, cut off at the
// column's right edge rather than wrapped or shortened.
Text {
    textFormat: Text.PlainText
    color: Theme.textSecondary
    font.pixelSize: 12
    font.weight: Font.Medium
    font.letterSpacing: 0.4
    wrapMode: Text.NoWrap
    elide: Text.ElideNone
    clip: true
    Layout.fillWidth: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
