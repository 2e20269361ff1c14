import QtQuick
import Talvor

// A line of text under the cameras sheet's panel, wrapped to the sheet's
// width less 18 on each side, 10 below the panel. It takes no input; the
// sheet gives it its width and takes its implicitHeight.
Item {
    id: root
    property string text: ""
    property color color
    property int weight: Font.Normal

    implicitHeight: 10 + message.implicitHeight

    Text {
        id: message
        objectName: "text"
        x: 18
        y: 10
        width: root.width - 36
        height: root.height - 10
        text: root.text
        textFormat: Text.PlainText
        color: root.color
        font.pixelSize: 11
        font.weight: root.weight
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
