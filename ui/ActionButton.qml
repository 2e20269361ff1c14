import QtQuick
import QtQuick.Layouts

// The push button of the whole UI: a plain look (accent content on grey) or
// the primary look (white content on accent). No pressed look, no disabled state.
Item {
    id: root
    property string text: ""
    property url icon
    property bool primary: false
    signal clicked()

    readonly property bool hovered: touch.containsMouse
    readonly property color backgroundColor: primary ? Theme.accent
                                                     : hovered ? Theme.surfaceRaised : Theme.surface
    readonly property color contentColor: primary ? Theme.textPrimary : Theme.accent

    readonly property bool _hasIcon: icon.toString() !== ""
    readonly property bool _hasLabel: text !== ""
    readonly property real _labelWidth: labelPart.item ? labelPart.item.implicitWidth : 0
    readonly property real _contentWidth: (_hasIcon ? 18 : 0) + (_hasIcon && _hasLabel ? 6 : 0)
                                          + (_hasLabel ? _labelWidth : 0)
    // Centred in the padded width; content wider than that starts at the left padding.
    readonly property real _contentX: 12 + Math.max(0, (width - 24 - _contentWidth) / 2)

    implicitWidth: 24 + _contentWidth
    implicitHeight: 32
    Layout.minimumWidth: implicitWidth
    Layout.minimumHeight: 32

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 8
        color: root.backgroundColor
    }

    Loader {
        id: iconPart
        objectName: "iconPart"
        active: root._hasIcon
        x: root._contentX
        y: 7
        sourceComponent: TintedIcon {
            width: 18
            height: 18
            source: root.icon
            color: root.contentColor
        }
    }

    Loader {
        id: labelPart
        objectName: "labelPart"
        active: root._hasLabel
        x: root._contentX + (root._hasIcon ? 24 : 0)
        y: 0
        sourceComponent: Text {
            height: 32
            text: root.text
            textFormat: Text.PlainText
            color: root.contentColor
            font.pixelSize: 14
            font.weight: Font.Medium
            verticalAlignment: Text.AlignVCenter
        }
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
