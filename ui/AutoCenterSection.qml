import QtQuick
import QtQuick.Layouts
import Talvor

// AUTO-CENTER: the switch, and while it is on the bands within which the head
// must stay, and for how long, before the view re-centres by itself.
ColumnLayout {
    id: root
    spacing: 6
    // The narrowest the section can be without squeezing its title or a row.
    Layout.minimumWidth: Math.max(header.implicitWidth,
                                  ...[toggle, angleLoader.item, posLoader.item, dwellLoader.item]
                                      .filter(row => row)
                                      .map(row => row.Layout.minimumWidth + 28))

    SectionHeader {
        id: header
        objectName: "AutoCenterHeader"
        text: "AUTO-CENTER"
    }
    SectionCard {
        objectName: "AutoCenterCard"
        ToggleSwitch {
            id: toggle
            objectName: "AutoCenterToggle"
            text: "Enable auto-center"
            Layout.fillWidth: true
            Binding on checked { value: AppState.auto_center }
            onToggled: (on) => {
                AppState.auto_center = on
                AppState.settings_changed()
            }
        }
        Loader {
            id: angleLoader
            objectName: "AutoCenterAngleRowLoader"
            active: AppState.auto_center
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                SliderRow {
                    objectName: "AutoCenterAngleRow"
                    label: "Angular band"
                    minimum: 0
                    maximum: 3
                    value_text: fixed(AppState.ac_angle, 2, "°")
                    Binding on value { value: AppState.ac_angle }
                    onEdited: (v) => AppState.ac_angle = v
                    onChanged: AppState.settings_changed()
                }
            }
        }
        Loader {
            id: posLoader
            objectName: "AutoCenterPosRowLoader"
            active: AppState.auto_center
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                SliderRow {
                    objectName: "AutoCenterPosRow"
                    label: "Pos band"
                    minimum: 0
                    maximum: 0.02
                    value_text: fixed(AppState.ac_pos, 4, " m")
                    Binding on value { value: AppState.ac_pos }
                    onEdited: (v) => AppState.ac_pos = v
                    onChanged: AppState.settings_changed()
                }
            }
        }
        Loader {
            id: dwellLoader
            objectName: "AutoCenterDwellRowLoader"
            active: AppState.auto_center
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                SliderRow {
                    objectName: "AutoCenterDwellRow"
                    label: "Dwell"
                    minimum: 0
                    maximum: 3
                    value_text: fixed(AppState.ac_dwell, 1, " s")
                    Binding on value { value: AppState.ac_dwell }
                    onEdited: (v) => AppState.ac_dwell = v
                    onChanged: AppState.settings_changed()
                }
            }
        }
    }
}
