import QtQuick
import Talvor

// The FIELD OF VIEW card's roll limit, shown with the advanced settings.
SliderRow {
    label: "Max Roll"
    minimum: 0
    maximum: 60
    value_text: fixed(AppState.max_roll, 1, "°")
    Binding on value { value: AppState.max_roll }
    onEdited: (v) => AppState.max_roll = v
    onChanged: AppState.settings_changed()
}
