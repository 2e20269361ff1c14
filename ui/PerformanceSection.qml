import QtQuick
import QtQuick.Layouts
import Talvor

// PERFORMANCE: how the tracker paces its output and how the pose is written.
// The two rate modes exclude each other only when the user switches one on;
// flags that arrive both on (from the settings file) are shown as they are.
ColumnLayout {
    id: root
    spacing: 6
    // The narrowest the section can be without squeezing its title or a row;
    // the hint wraps.
    Layout.minimumWidth: Math.max(header.implicitWidth,
                                  ...[adaptiveToggle, fixedToggle, targetFpsLoader.item, directToggle]
                                      .filter(row => row)
                                      .map(row => row.Layout.minimumWidth + 28))

    SectionHeader {
        id: header
        objectName: "PerformanceHeader"
        text: "PERFORMANCE"
    }
    SectionCard {
        objectName: "PerformanceCard"
        ToggleSwitch {
            id: adaptiveToggle
            objectName: "AdaptiveFpsToggle"
            text: "Adaptive FPS"
            Layout.fillWidth: true
            Binding on checked { value: AppState.adaptive_fps }
            // Both flags final before the one report; the other switch follows
            // its flag and reports nothing.
            onToggled: (on) => {
                AppState.adaptive_fps = on
                if (on)
                    AppState.fixed_fps = false
                AppState.settings_changed()
            }
        }
        ToggleSwitch {
            id: fixedToggle
            objectName: "FixedFpsToggle"
            text: "Fixed FPS"
            Layout.fillWidth: true
            Binding on checked { value: AppState.fixed_fps }
            onToggled: (on) => {
                AppState.fixed_fps = on
                if (on)
                    AppState.adaptive_fps = false
                AppState.settings_changed()
            }
        }
        Loader {
            id: targetFpsLoader
            objectName: "TargetFpsRowLoader"
            active: AppState.fixed_fps
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                SliderRow {
                    objectName: "TargetFpsRow"
                    label: "Target FPS"
                    minimum: 10
                    maximum: 60
                    step: 1
                    value_text: fixed(AppState.target_fps, 0, " Hz")
                    Binding on value { value: AppState.target_fps }
                    onEdited: (v) => AppState.target_fps = v
                    onChanged: AppState.settings_changed()
                }
            }
        }
        ToggleSwitch {
            id: directToggle
            objectName: "DirectDataRefsToggle"
            text: "Use Direct DataRefs"
            Layout.fillWidth: true
            Binding on checked { value: AppState.direct_datarefs }
            onToggled: (on) => {
                AppState.direct_datarefs = on
                AppState.settings_changed()
            }
        }
    }
    SectionHint {
        objectName: "PerformanceHint"
        text: "Adaptive FPS lowers the rate when the machine is busy. Fixed FPS locks the tracker to a set rate. Direct DataRefs write head pose straight to X-Plane datarefs."
    }
}
