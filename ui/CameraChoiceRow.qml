import QtQuick
import Talvor

// A camera of the "Choose a Camera" sheet: its "Use" picks it by position.
CameraListRow {
    id: row
    spacing: 10
    thumbnail_name: "CameraChoiceThumbnail"
    button_text: "Use"
    button_primary: true
    button_centred: true
    onButton_clicked: AppState.camera_chosen(row.index)
}
