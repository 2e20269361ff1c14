import QtQuick

// The controller button assigned to a key's action, in the key's top right corner.
Rectangle {
    property string text: ""
    width: 26
    height: 15
    radius: 8
    color: Theme.accent

    Text {
        objectName: "badgeText"
        width: 26
        y: (15 - height) / 2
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
