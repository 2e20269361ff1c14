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
    // The overlay keeps the glyph's alpha and replaces its colour; a
    // translucent colour becomes the overlay's opacity, so the silhouette
    // itself is translucent rather than mixed with the glyph's own colour.
    ColorOverlay {
        objectName: "tint"
        anchors.fill: parent
        source: glyph
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 1)
        opacity: root.color.a
    }
}
