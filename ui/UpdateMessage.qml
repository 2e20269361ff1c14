import QtQuick
import Talvor

// The outcome or error of the last check or installation, in the problem
// colour while the sheet reports a problem. Error texts can come from the
// maker's service: plain text.
Text {
    text: AppState.update_message
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    clip: true
    color: AppState.update_state === 6 ? Theme.updateProblem : Theme.textSecondary
    font.pixelSize: 13
}
