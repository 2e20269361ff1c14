import QtQuick
import Talvor

// A factory preset in the drop-down: a click applies it, then closes.
PresetItem {
    required property int index
    required property var model
    readonly property var row: ({ name: model.name, custom: model.custom })

    width: 296
    name: row.name
    active: row.name === AppState.preset_name
    onClicked: {
        AppState.factory_preset_select(index)
        AppState.presets_open = false
    }
}
