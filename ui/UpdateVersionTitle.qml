import QtQuick
import Talvor

// The title line of the update on offer. It comes from the maker's service:
// plain text, so markup in it is shown, never rendered or fetched.
Text {
    text: AppState.update_title
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    clip: true
    color: Theme.updateAccent
    font.pixelSize: 16
    font.weight: Font.DemiBold
}
