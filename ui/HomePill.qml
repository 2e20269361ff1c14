import QtQuick

// A pill button of the home screen's top bar: an accent icon and/or a badge
// text in a translucent capsule, exactly as wide as its content (at least 40).
Item {
    id: root
    property url icon
    property bool show_icon: true
    property string badge_text: ""
    signal clicked()

    readonly property bool hovered: touch.containsMouse
    // The icon exists only while its picture loads with a width.
    readonly property bool _iconShown: show_icon && probe.status === Image.Ready && probe.implicitWidth > 0
    readonly property bool _badgeShown: badge_text !== ""
    readonly property real _contentWidth: (_iconShown ? 22 : 0) + (_iconShown && _badgeShown ? 6 : 0)
                                          + (_badgeShown && badgePart.item ? badgePart.item.width : 0)
    readonly property real _contentX: Math.max(12, (width - _contentWidth) / 2)

    implicitWidth: Math.max(40, 24 + _contentWidth)
    implicitHeight: 40
    width: implicitWidth
    height: 40

    Image {
        id: probe
        source: root.icon
        sourceSize: Qt.size(22, 22)
        visible: false
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 20
        color: root.hovered ? Theme.pillHovered : Theme.pillFill
        border.width: 1
        border.color: Theme.pillBorder
    }

    Loader {
        objectName: "iconPart"
        active: root._iconShown
        x: root._contentX
        y: 9
        sourceComponent: TintedIcon {
            width: 22
            height: 22
            source: root.icon
            color: Theme.accent
            Accessible.role: Accessible.Graphic
        }
    }

    Loader {
        id: badgePart
        objectName: "badgePart"
        active: root._badgeShown
        x: root._contentX + (root._iconShown ? 28 : 0)
        y: 0
        sourceComponent: Text {
            width: implicitWidth
            height: 40
            text: root.badge_text
            textFormat: Text.PlainText
            color: Theme.accent
            font.pixelSize: 15
            font.weight: Font.DemiBold
            verticalAlignment: Text.AlignVCenter
        }
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
