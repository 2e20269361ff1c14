import QtQuick
import QtQuick.Layouts
import Talvor

// EYE TRACKING (BETA): the switch, and while it is on the eye offset's limit,
// gain and dwell. The values stay in AppState while their rows are hidden.
ColumnLayout {
    id: root
    spacing: 6
    // The narrowest the section can be without squeezing its title or a row.
    Layout.minimumWidth: Math.max(header.implicitWidth,
                                  ...[toggle, maxOffsetLoader.item, gainLoader.item, dwellLoader.item]
                                      .filter(row => row)
                                      .map(row => row.Layout.minimumWidth + 28))

    SectionHeader {
        id: header
        objectName: "EyeTrackingHeader"
        text: "EYE TRACKING (BETA)"
    }
    SectionCard {
        objectName: "EyeTrackingCard"
        ToggleSwitch {
            id: toggle
            objectName: "EyeTrackingToggle"
            text: "Enable"
            Layout.fillWidth: true
            Binding on checked { value: AppState.eye_tracking }
            onToggled: (on) => {
                AppState.eye_tracking = on
                AppState.settings_changed()
            }
        }
        Loader {
            id: maxOffsetLoader
            objectName: "EyeMaxOffsetRowLoader"
            active: AppState.eye_tracking
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                SliderRow {
                    objectName: "EyeMaxOffsetRow"
                    label: "Max Offset"
                    minimum: 0
                    maximum: 60
                    value_text: fixed(AppState.eye_max_offset, 0, "°")
                    Binding on value { value: AppState.eye_max_offset }
                    onEdited: (v) => AppState.eye_max_offset = v
                    onChanged: AppState.settings_changed()
                }
            }
        }
        Loader {
            id: gainLoader
            objectName: "EyeGainRowLoader"
            active: AppState.eye_tracking
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                SliderRow {
                    objectName: "EyeGainRow"
                    label: "Gain"
                    minimum: 0
                    maximum: 2
                    value_text: fixed(AppState.eye_gain, 2, "")
                    Binding on value { value: AppState.eye_gain }
                    onEdited: (v) => AppState.eye_gain = v
                    onChanged: AppState.settings_changed()
                }
            }
        }
        Loader {
            id: dwellLoader
            objectName: "EyeDwellRowLoader"
            active: AppState.eye_tracking
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                SliderRow {
                    objectName: "EyeDwellRow"
                    label: "Dwell"
                    minimum: 0.05
                    maximum: 1
                    value_text: fixed(AppState.eye_dwell, 2, " s")
                    Binding on value { value: AppState.eye_dwell }
                    onEdited: (v) => AppState.eye_dwell = v
                    onChanged: AppState.settings_changed()
                }
            }
        }
    }
}
