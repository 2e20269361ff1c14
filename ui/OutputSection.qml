import QtQuick
import QtQuick.Layouts
import Talvor

// Where the head pose goes: X-Plane, or the TrackIR interface that games
// read, with the provider registration while TrackIR is chosen. A choice
// writes output_mode, then fires settings_changed, also when it is the
// chosen one already.
ColumnLayout {
    id: root
    // The choice row, whose narrowest width the body counts.
    readonly property alias target_row: targetRow
    readonly property bool trackir_chosen: Math.abs(AppState.output_mode - 1) < 0.000001
    readonly property string output_mode_help_text: Math.abs(AppState.output_mode) < 0.000001
        ? "Head pose is written to X-Plane through its Web API."
        : "Head pose is published through the TrackIR interface so TrackIR-compatible apps can read it."

    spacing: 6
    Layout.fillWidth: true

    SectionHeader { objectName: "OutputHeader"; text: "OUTPUT" }
    SectionCard {
        objectName: "OutputCard"
        ChoiceRow {
            id: targetRow
            objectName: "OutputTargetRow"
            label: "Send head tracking to"
            choices: ["X-Plane Web API", "TrackIR"]
            value: AppState.output_mode
            onChosen: (k) => {
                AppState.output_mode = k
                AppState.settings_changed()
            }
        }
        Loader {
            objectName: "TrackIrProviderSectionLoader"
            active: root.trackir_chosen
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component { TrackIrProviderSection { objectName: "TrackIrProviderSection" } }
        }
    }
    Loader {
        objectName: "OutputModeNoteLoader"
        active: root.output_mode_help_text !== ""
        visible: active
        Layout.fillWidth: true
        sourceComponent: Component {
            HelpText { objectName: "OutputModeNote"; text: root.output_mode_help_text }
        }
    }
}
