import QtQuick
import Talvor

// A custom preset in the drop-down: a click applies it, then closes; "↻"
// and "✕" overwrite or remove it at once and leave the drop-down open.
PresetItem {
    required property int index
    required property var model
    readonly property var row: ({ name: model.name, custom: model.custom })

    width: 296
    name: row.name
    active: row.name === AppState.preset_name
    custom: true
    onClicked: {
        AppState.custom_preset_select(index)
        AppState.presets_open = false
    }
    onOverwrite_clicked: AppState.custom_preset_overwrite(index)
    onRemove_clicked: AppState.custom_preset_remove(index)
}
