import QtQuick
import QtQuick.Layouts
import Talvor

// AUTO-PAUSE: the switch, and while it is on how long no face may be seen
// before the simulator is paused, in steps of 5 s.
ColumnLayout {
    id: root
    spacing: 6
    // The narrowest the section can be without squeezing its title or a row;
    // the hint wraps.
    Layout.minimumWidth: Math.max(header.implicitWidth,
                                  ...[toggle, delayLoader.item]
                                      .filter(row => row)
                                      .map(row => row.Layout.minimumWidth + 28))

    SectionHeader {
        id: header
        objectName: "AutoPauseHeader"
        text: "AUTO-PAUSE"
    }
    SectionCard {
        objectName: "AutoPauseCard"
        ToggleSwitch {
            id: toggle
            objectName: "AutoPauseToggle"
            text: "Enable auto-pause"
            Layout.fillWidth: true
            Binding on checked { value: AppState.auto_pause }
            onToggled: (on) => {
                AppState.auto_pause = on
                AppState.settings_changed()
            }
        }
        Loader {
            id: delayLoader
            objectName: "AutoPauseDelayRowLoader"
            active: AppState.auto_pause
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                SliderRow {
                    objectName: "AutoPauseDelayRow"
                    label: "Delay"
                    minimum: 15
                    maximum: 300
                    step: 5
                    value_text: fixed(AppState.auto_pause_delay, 0, "s")
                    Binding on value { value: AppState.auto_pause_delay }
                    onEdited: (v) => AppState.auto_pause_delay = v
                    onChanged: AppState.settings_changed()
                }
            }
        }
    }
    SectionHint {
        objectName: "AutoPauseHint"
        text: "Pauses the simulator after no face is detected for the chosen delay."
    }
}
