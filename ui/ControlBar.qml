import QtQuick
import Talvor

// The strip at the foot of the Head Tracking page: presets at the left;
// start/stop, recenter and the status capsule at the right. No background of
// its own.
Item {
    id: root
    implicitHeight: 52

    // One row: 10 px paddings, 8 px spacing, the spacer taking what is left.
    // Too narrow a bar narrows the buttons towards 40; the capsule keeps 100.
    readonly property var placed: BoxLayout.place([
        { minimum: 40, preferred: presets.implicitWidth, maximum: presets.implicitWidth },
        { stretch: 1 },
        { minimum: 40, preferred: startStop.implicitWidth, maximum: startStop.implicitWidth },
        { minimum: 40, preferred: recenter.implicitWidth, maximum: recenter.implicitWidth },
        { minimum: 100, maximum: 100 },
    ], width, 10, 10, 8)

    ActionButton {
        id: presets
        objectName: "presetsButton"
        x: root.placed[0].position
        y: 10
        width: root.placed[0].size
        text: "Presets  \u25BE  " + AppState.preset_name
        // An overlong name is cut at the button's edge when the bar is narrow.
        clip: true
        onClicked: AppState.presets_open = !AppState.presets_open
    }

    ActionButton {
        id: startStop
        objectName: "startStopButton"
        x: root.placed[2].position
        y: 10
        width: root.placed[2].size
        icon: Qt.resolvedUrl(AppState.tracking_running ? "icons/ht.stop.svg" : "icons/ht.start.svg")
        // Read at the click: two quick clicks before the tracker reports
        // running both ask for a start.
        onClicked: {
            if (AppState.tracking_running)
                AppState.tracking_stop()
            else
                AppState.start_pause_toggle()
        }
    }

    ActionButton {
        id: recenter
        objectName: "recenterButton"
        x: root.placed[3].position
        y: 10
        width: root.placed[3].size
        icon: Qt.resolvedUrl("icons/ht.recenter.svg")
        onClicked: AppState.tracking_recenter()
    }

    StatusPill {
        objectName: "statusPill"
        x: root.placed[4].position
        y: 10
        text: AppState.tracking_running ? "Running" : "Stopped"
        dot_color: AppState.tracking_running ? Theme.running : Theme.textSecondary
    }
}
