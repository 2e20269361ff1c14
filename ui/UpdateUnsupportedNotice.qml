import QtQuick
import Talvor

// Shown while a required update is on offer.
Text {
    text: "This version is no longer supported. Update to keep using Talvor."
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    clip: true
    color: Theme.updateProblem
    font.pixelSize: 13
}
