import QtQuick
import Talvor

// The cameras sheet's "Default" panel: the simulator's eight built-in views,
// tile i showing row 8 + i of `camera_action_buttons`. A click switches the
// simulator to the view; nothing marks the view it shows now.
CamerasPanelFrame {
    // In the order of the simulator's views, which `sim_view_select` counts.
    readonly property var views: [
        { id: "default", label: "Default" },
        { id: "free", label: "Free" },
        { id: "circle", label: "Circle" },
        { id: "ride-along", label: "Ride Along" },
        { id: "runway", label: "Runway" },
        { id: "tower", label: "Tower" },
        { id: "linear-spot", label: "Linear Spot" },
        { id: "still-spot", label: "Still Spot" },
    ]

    hint_text: "Right-click a camera to assign a controller button."
    first_button_row: 8
    icon_of: (i) => Qt.resolvedUrl("icons/view." + views[i].id + ".png")
    label_of: (i) => views[i].label
    onTile_clicked: (i) => AppState.sim_view_select(i)
}
