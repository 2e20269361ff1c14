import QtQuick
import Talvor

// One camera of the open camera list: the current one checked and in the
// accent colour. A click picks it.
Rectangle {
    id: root
    property string name
    property bool selected: false
    signal clicked()

    width: 248
    height: 34
    radius: 8
    color: touch.containsMouse ? Theme.cameraRowHovered : "transparent"

    Text {
        objectName: "text"
        x: 12
        y: (34 - height) / 2
        width: 224
        text: (root.selected ? "✓  " : "     ") + root.name
        textFormat: Text.PlainText
        color: root.selected ? Theme.accent : Theme.textPrimary
        font.pixelSize: 13
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
