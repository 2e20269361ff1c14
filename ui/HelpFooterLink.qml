import QtQuick
import Talvor

// A small link of the help sheet's footer: only the words are clickable, and
// a click hands `url` to the shell as it stands.
HelpSheetText {
    id: link
    property string url
    readonly property bool hovered: touch.containsMouse

    color: hovered ? Theme.accent : Theme.textSecondary
    font.pixelSize: 12

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: AppState.open_link(link.url)
    }
}
