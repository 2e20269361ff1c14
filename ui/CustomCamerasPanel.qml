import QtQuick
import Talvor

// The cameras sheet's "Custom" panel: eight seat slots in four rows of two,
// tile i showing row i of `seat_slots` and of `camera_action_buttons`, and a
// hint under them. The sheet gives it its width and takes its implicitHeight.
Item {
    id: root
    readonly property real content_width: width - 36
    // Held as single precision, as the sheet's own layout keeps it.
    readonly property real tile_width: Math.fround((width - 36 - 10) * 0.5)
    readonly property var seat_icons: ["pilot", "co-pilot", "user-1", "user-2",
                                       "passenger-1", "passenger-2", "passenger-3", "passenger-4"]

    implicitHeight: 389 + hint.height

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
                    readonly property int seat: row.index * 2 + index
                    objectName: "tile" + seat
                    x: index === 0 ? 0 : root.tile_width + 10
                    width: root.tile_width
                    height: 88
                    icon: Qt.resolvedUrl("icons/seat." + root.seat_icons[seat] + ".svg")
                    label: AppState.seat_slots.get(seat).label
                    empty: !AppState.seat_slots.get(seat).saved
                    button_text: AppState.camera_action_buttons.get(seat).button
                    action_id: AppState.camera_action_buttons.get(seat).id
                    editable: true
                    menu_above: row.index === 3
                    onClicked: AppState.seat_view_select(seat)
                    onOverwrite: AppState.seat_view_capture(seat)
                    onRemove: AppState.seat_view_forget(seat)
                    // The row as it is when the entry is chosen, not when the menu opened.
                    onAssign_button: AppState.view_button_assign(AppState.camera_action_buttons.get(seat).id)
                    onClear_button: AppState.view_button_clear(AppState.camera_action_buttons.get(seat).id)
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
        text: "Tap an empty slot to save the current view. Right-click a camera to assign a controller button."
        textFormat: Text.PlainText
        color: Theme.textDimmed
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
