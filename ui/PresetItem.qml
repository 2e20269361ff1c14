import QtQuick
import Talvor

// One entry of the presets drop-down: the name at the left, then at the right
// end the check mark of the current preset and, on a custom preset, the
// overwrite and remove glyphs. Reads nothing of AppState; its host binds it
// and answers its three signals.
Rectangle {
    id: root
    property string name: ""
    property bool active: false
    property bool custom: false
    signal clicked()
    signal overwrite_clicked()
    signal remove_clicked()

    readonly property bool hovered: touch.containsMouse

    height: 38
    implicitHeight: 38
    radius: 8
    color: hovered ? Theme.surfaceRaised : "transparent"

    // One row, 8 px in on the left and 4 on the right, 6 between cells; the
    // spacer takes what is left. A name too long for its room shrinks (and is
    // cut) so that the glyph buttons keep their place and their clicks.
    readonly property var cells: {
        const c = [
            { minimum: 0, preferred: nameText.implicitWidth, maximum: nameText.implicitWidth },
            { stretch: 1 },
        ]
        if (active)
            c.push({ minimum: checkWidth, maximum: checkWidth })
        if (custom)
            c.push({ minimum: 30, maximum: 30 }, { minimum: 30, maximum: 30 })
        return c
    }
    readonly property real checkWidth: checkLoader.item ? checkLoader.item.implicitWidth : 0
    readonly property var placed: BoxLayout.place(cells, width, 8, 4, 6)

    MouseArea {
        id: touch
        objectName: "touch"
        width: root.width
        height: 38
        hoverEnabled: true
        onClicked: root.clicked()
    }

    Text {
        id: nameText
        objectName: "nameText"
        x: root.placed[0].position
        width: root.placed[0].size
        height: 38
        clip: width < implicitWidth
        text: root.name
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 15
        verticalAlignment: Text.AlignVCenter
    }

    Item {
        objectName: "spacer"
        x: root.placed[1].position
        width: root.placed[1].size
        height: 38
    }

    Loader {
        id: checkLoader
        objectName: "PresetItemCheckLoader"
        active: root.active
        x: root.active ? root.placed[2].position : 0
        sourceComponent: Text {
            objectName: "PresetItemCheck"
            height: 38
            text: "\u2713"
            color: Theme.accent
            verticalAlignment: Text.AlignVCenter
        }
    }

    Loader {
        objectName: "PresetOverwriteButtonLoader"
        active: root.custom
        x: root.custom ? root.placed[root.active ? 3 : 2].position : 0
        sourceComponent: PresetGlyphButton {
            objectName: "PresetOverwriteButton"
            glyph: "\u21BB"
            glyph_size: 17
            glyph_color: Theme.accent
            onClicked: root.overwrite_clicked()
        }
    }

    Loader {
        objectName: "PresetRemoveButtonLoader"
        active: root.custom
        x: root.custom ? root.placed[root.active ? 4 : 3].position : 0
        sourceComponent: PresetGlyphButton {
            objectName: "PresetRemoveButton"
            glyph: "\u2715"
            glyph_size: 15
            glyph_color: Theme.destructive
            onClicked: root.remove_clicked()
        }
    }

    // A 30 × 38 box with its glyph centred; it takes its own clicks, so the
    // entry's `clicked` does not fire under it.
    component PresetGlyphButton: Item {
        id: button
        property string glyph
        property int glyph_size
        property color glyph_color
        signal clicked()
        width: 30
        height: 38

        Text {
            objectName: "glyph"
            x: (30 - width) / 2
            y: (38 - height) / 2
            text: button.glyph
            textFormat: Text.PlainText
            color: button.glyph_color
            font.pixelSize: button.glyph_size
            verticalAlignment: Text.AlignVCenter
        }
        MouseArea {
            objectName: "touch"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }
}
