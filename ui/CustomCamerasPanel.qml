import QtQuick
import Talvor

// The cameras sheet's "Custom" panel: eight seat slots, tile i showing row i
// of `seat_slots` and of `camera_action_buttons`; an empty slot is dimmed.
CamerasPanelFrame {
    readonly property var seat_icons: ["pilot", "co-pilot", "user-1", "user-2",
                                       "passenger-1", "passenger-2", "passenger-3", "passenger-4"]

    hint_text: "Tap an empty slot to save the current view. Right-click a camera to assign a controller button."
    first_button_row: 0
    editable: true
    bottom_menus_above: true
    icon_of: (i) => Qt.resolvedUrl("icons/seat." + seat_icons[i] + ".svg")
    label_of: (i) => AppState.seat_slots.get(i).label
    empty_of: (i) => !AppState.seat_slots.get(i).saved
    onTile_clicked: (i) => AppState.seat_view_select(i)
    onTile_overwrite: (i) => AppState.seat_view_capture(i)
    onTile_remove: (i) => AppState.seat_view_forget(i)
}
