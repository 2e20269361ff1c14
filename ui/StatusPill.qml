import QtQuick

// The control bar's status capsule: a round dot and a word, centred together
// in a fixed 100 × 28 capsule. Takes no pointer events.
Rectangle {
    id: root
    property string text: ""
    property color dot_color: Theme.textSecondary

    width: 100
    height: 28
    implicitWidth: 100
    implicitHeight: 28
    radius: 14
    color: Theme.surface

    // 10 px padding each side; the dot, 6 px, then the label, centred in the
    // 80 px between the paddings.
    readonly property real _groupX: 10 + (80 - (16 + label.width)) / 2

    Rectangle {
        objectName: "dot"
        x: root._groupX
        y: 9
        width: 10
        height: 10
        radius: 5
        color: root.dot_color
    }

    Text {
        id: label
        objectName: "label"
        x: root._groupX + 16
        y: 0
        width: implicitWidth
        height: 28
        text: root.text
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.pixelSize: 12
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
    }
}
