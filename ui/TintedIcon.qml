import QtQuick
import Qt5Compat.GraphicalEffects

// A single-colour glyph (an SVG of any colour) drawn as a silhouette in `color`,
// rendered at the item's size so it stays sharp.
Item {
    id: root
    property url source
    property color color

    Image {
        id: glyph
        anchors.fill: parent
        source: root.source
        sourceSize: Qt.size(root.width, root.height)
        visible: false
    }
    ColorOverlay {
        objectName: "tint"
        anchors.fill: parent
        source: glyph
        color: root.color
    }
}
