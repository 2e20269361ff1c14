import QtQuick
import QtQuick.Layouts
import Talvor

// The controller worker's latest failure, wrapped to the column; it stays
// until another failure replaces it.
Text {
    text: AppState.controller_status_text
    textFormat: Text.PlainText
    color: Theme.warning
    font.pixelSize: 12
    wrapMode: Text.WordWrap
    Layout.fillWidth: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
