import QtQuick
import Talvor

// The simulator link's log as one block of text on a black panel. It scrolls
// up and down only, keeps its place when lines are added at the end, and a
// log made anew starts at its top.
Rectangle {
    id: root
    color: Theme.logPanel
    radius: 5

    Flickable {
        id: scrollView
        objectName: "logScroll"
        width: root.width
        height: root.height
        contentWidth: width
        contentHeight: logText.implicitHeight + 16
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Text {
            id: logText
            objectName: "logText"
            x: 12
            y: 8
            width: root.width - 24
            // Exactly an empty log has the placeholder; blanks are shown as they are.
            text: AppState.log_text === "" ? "No log entries yet." : AppState.log_text
            textFormat: Text.PlainText
            color: Theme.logText
            font.family: "Menlo"
            font.pixelSize: 13
            // Words move to the next line; a word longer than the line breaks,
            // since nothing scrolls sideways.
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
