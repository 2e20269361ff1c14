import QtQuick
import Qt5Compat.GraphicalEffects

// The shadow of a rounded rectangle of the item's size: a blurred, offset copy
// of the shape in the shadow colour. The owner draws its shape above it.
Item {
    id: root
    property real radius: 0
    property color color: "black"
    property int blur: 0
    property real offsetX: 0
    property real offsetY: 0

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: root.radius
        color: root.color
        visible: false
    }
    GaussianBlur {
        objectName: "blur"
        x: root.offsetX
        y: root.offsetY
        width: root.width
        height: root.height
        source: shape
        radius: root.blur
        samples: 2 * root.blur + 1
        transparentBorder: true
    }
}
