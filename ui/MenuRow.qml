import QtQuick

// One entry of the application menu: a label, a check mark at the far end
// while `checked`, a highlight under the pointer. A click only reports itself.
Item {
    id: root
    property string text: ""
    property bool checked: false
    signal clicked()

    readonly property bool hovered: touch.containsMouse

    height: 40

    Rectangle {
        objectName: "highlight"
        anchors.fill: parent
        radius: 8
        color: root.hovered ? Theme.menuRowHovered : "transparent"
    }

    // A label too long for the row is cut at the check mark's gap (or the
    // padding), so it never runs out of the menu.
    Text {
        id: label
        objectName: "label"
        x: 12
        width: Math.max(0, Math.min(implicitWidth,
                                    root.width - 24 - (check.visible ? check.implicitWidth + 8 : 0)))
        height: 40
        clip: width < implicitWidth
        text: root.text
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 15
        verticalAlignment: Text.AlignVCenter
    }

    Text {
        id: check
        objectName: "checkMark"
        visible: root.checked
        x: root.width - 12 - width
        height: 40
        text: "\u2713"
        color: Theme.accent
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
