import QtQuick

// One row of the settings sheet's sidebar: a 20 px icon and a label,
// highlighted while `selected`. A click only reports itself; the sheet decides
// what is selected.
Item {
    id: root
    property string text: ""
    property url icon
    property bool selected: false
    signal clicked()

    readonly property bool hovered: touch.containsMouse
    readonly property color backgroundColor: selected ? Theme.tabSelected
                                                      : hovered ? Theme.tabHovered : "transparent"
    readonly property color iconColor: selected ? Theme.accent : Theme.textSecondary
    readonly property color labelColor: selected ? Theme.textPrimary : Theme.textSecondary

    implicitWidth: 50 + label.implicitWidth
    implicitHeight: 40

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 9
        color: root.backgroundColor
    }

    // The icon box stays 20 px wide without an icon, so labels line up.
    TintedIcon {
        objectName: "icon"
        x: 12
        y: 10
        width: 20
        height: 20
        visible: root.icon.toString() !== ""
        source: root.icon
        color: root.iconColor
    }

    Text {
        id: label
        objectName: "label"
        x: 42
        width: root.width - 50
        height: 40
        text: root.text
        textFormat: Text.PlainText
        color: root.labelColor
        font.pixelSize: 14
        font.weight: root.selected ? Font.DemiBold : Font.Normal
        verticalAlignment: Text.AlignVCenter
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
