import QtQuick
import Talvor

// A camera of the Camera page: "Selected" for the tracking camera (the first
// one while none is chosen), "Use" to make it the tracking camera.
CameraListRow {
    id: row
    readonly property bool selected: AppState.camera_name === name
        || (AppState.camera_name === "" && name === AppState.camera_names.get(0))

    spacing: 8
    thumbnail_name: "CameraRowThumbnail"
    button_text: selected ? "Selected" : "Use"
    button_primary: selected
    // The name, not the position: the tracker opens a camera by its name.
    onButton_clicked: {
        AppState.camera_name = row.name
        AppState.settings_changed()
    }
}
