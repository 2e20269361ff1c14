import QtQuick
import Talvor

// The update sheet's answer when no newer version exists.
Text {
    text: "Talvor " + AppState.app_version_text + " is the latest version."
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    clip: true
    color: Theme.textSecondary
    font.pixelSize: 14
}
