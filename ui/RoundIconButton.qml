import QtQuick

// A round 80 px control of the home screen, centred vertically in its cell:
// a translucent disc with a white (or tinted) icon that shrinks while pressed.
Item {
    id: root
    property url icon
    property color icon_color: Theme.textPrimary
    signal clicked()

    readonly property bool pressed: touch.pressed

    width: 80

    Item {
        objectName: "layer"
        y: Math.max(root.height - 80, 0) / 2
        width: 80
        height: 80
        opacity: root.enabled ? 1.0 : 0.4

        Item {
            objectName: "press"
            width: 80
            height: 80
            scale: touch.pressed ? 0.9 : 1.0
            Behavior on scale {
                NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
            }

            RoundedShadow {
                anchors.fill: parent
                radius: 40
                color: Theme.roundShadow
                blur: 6
                offsetY: 3
            }
            Rectangle {
                anchors.fill: parent
                radius: 40
                color: Theme.roundFill
                border.width: 1
                border.color: Theme.roundBorder
            }
            TintedIcon {
                objectName: "icon"
                x: 16
                y: 16
                width: 48
                height: 48
                source: root.icon
                color: root.icon_color
                Accessible.role: Accessible.Graphic
            }
            MouseArea {
                id: touch
                objectName: "touch"
                anchors.fill: parent
                cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.clicked()
            }
        }
    }
}
