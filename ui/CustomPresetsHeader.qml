import QtQuick
import Talvor

// The caption above the custom presets.
Text {
    width: 296
    height: 22
    text: "CUSTOM PRESETS"
    textFormat: Text.PlainText
    color: Theme.textSecondary
    font.pixelSize: 11
}
