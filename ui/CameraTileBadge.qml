import QtQuick

// The controller button assigned to a tile's action, over the circle's lower right.
Rectangle {
    property string text: ""
    width: 30
    height: 16
    radius: 8
    color: Theme.accent

    Text {
        objectName: "badgeText"
        width: 30
        y: (16 - height) / 2
        text: parent.text
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 9
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.name: text
    }
}
