import QtQuick
import Talvor

// The frame both camera panels share: eight tiles in four rows of two with a
// line between the rows and a hint under them. Tile i shows row
// first_button_row + i of `camera_action_buttons`; what the tiles are called,
// look like and do is the panel's. The sheet gives it its width and takes its
// implicitHeight.
Item {
    id: root
    property string hint_text: ""
    property int first_button_row: 0
    property bool editable: false
    // Only the custom panel opens its bottom row's menus above the tiles.
    property bool bottom_menus_above: false
    // Tile i's caption, icon url and dimmed look.
    property var label_of: (i) => ""
    property var icon_of: (i) => ""
    property var empty_of: (i) => false

    signal tile_clicked(int i)
    signal tile_overwrite(int i)
    signal tile_remove(int i)

    readonly property real content_width: width - 36
    // Held as single precision, as the sheet's own layout keeps it.
    readonly property real tile_width: Math.fround((width - 36 - 10) * 0.5)

    implicitHeight: 389 + hint.height

    // The row as it is when the entry is chosen, not when the menu opened.
    function action_id(i) { return AppState.camera_action_buttons.get(first_button_row + i).id }

    Repeater {
        model: 4
        Item {
            id: row
            required property int index
            objectName: "row" + (index + 1)
            x: 18
            y: 8 + index * 89
            width: root.content_width
            height: 88

            Repeater {
                model: 2
                CameraTile {
                    required property int index
                    readonly property int tile: row.index * 2 + index
                    objectName: "tile" + tile
                    x: index === 0 ? 0 : root.tile_width + 10
                    width: root.tile_width
                    height: 88
                    icon: root.icon_of(tile)
                    label: root.label_of(tile)
                    empty: root.empty_of(tile)
                    button_text: AppState.camera_action_buttons.get(root.first_button_row + tile).button
                    action_id: AppState.camera_action_buttons.get(root.first_button_row + tile).id
                    editable: root.editable
                    menu_above: root.bottom_menus_above && row.index === 3
                    onClicked: root.tile_clicked(tile)
                    onOverwrite: root.tile_overwrite(tile)
                    onRemove: root.tile_remove(tile)
                    onAssign_button: AppState.view_button_assign(root.action_id(tile))
                    onClear_button: AppState.view_button_clear(root.action_id(tile))
                }
            }
        }
    }

    Repeater {
        model: 3
        RowDivider {
            required property int index
            objectName: "divider" + (index + 1)
            x: 18
            y: 96 + index * 89
            width: root.content_width
            height: 1
        }
    }

    Text {
        id: hint
        objectName: "hint"
        x: 18
        y: 375
        width: root.content_width
        text: root.hint_text
        textFormat: Text.PlainText
        color: Theme.textDimmed
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
