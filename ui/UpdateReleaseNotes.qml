import QtQuick
import Talvor

// The release notes of the update on offer, from the maker's service (plain
// text). Given less height than they need, the last line that fits ends in "…".
Text {
    id: notes
    // The height of all of the notes: an elided text's own implicit height
    // follows the height it is given.
    readonly property real fullHeight: measure.implicitHeight

    text: AppState.update_notes
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    elide: Text.ElideRight
    clip: true
    color: Theme.textSecondary
    font.pixelSize: 13

    Text {
        id: measure
        visible: false
        width: notes.width
        text: notes.text
        textFormat: notes.textFormat
        wrapMode: notes.wrapMode
        font: notes.font
    }
}
