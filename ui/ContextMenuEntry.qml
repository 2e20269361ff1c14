import QtQuick

// One line of the small right-click menus. A dimmed entry still highlights
// and still reports clicks; what a click does is the menu's business.
Item {
    id: root
    property string text: ""
    property color text_color: Theme.textPrimary
    property bool dimmed: false
    signal clicked()

    readonly property bool hovered: touch.containsMouse

    implicitHeight: 34

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 6
        color: root.hovered ? Theme.surfaceRaised : "transparent"
    }

    Text {
        objectName: "label"
        x: 10
        y: (34 - height) / 2
        text: root.text
        textFormat: Text.PlainText
        color: root.dimmed ? Theme.textDimmed : root.text_color
        font.pixelSize: 14
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
