import QtQuick
import QtQuick.Layouts
import Talvor

// The strip at the foot of the Head Tracking page: presets at the left;
// start/stop, recenter and the status capsule at the right. No background of
// its own.
Item {
    id: root
    implicitHeight: 52

    RowLayout {
        objectName: "row"
        x: 10
        y: 10
        width: root.width - 20
        height: 32
        spacing: 8

        ActionButton {
            objectName: "presetsButton"
            text: "Presets  \u25BE  " + AppState.preset_name
            // An overlong name is cut at the button's edge when the bar is narrow.
            clip: true
            // Its own width, narrowed towards 40 when the bar is too narrow
            // (a cell that does not fill keeps its width whatever happens).
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: implicitWidth
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignTop
            onClicked: AppState.presets_open = !AppState.presets_open
        }

        Item {
            objectName: "spacer"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
        }

        ActionButton {
            objectName: "startStopButton"
            icon: Qt.resolvedUrl(AppState.tracking_running ? "icons/ht.stop.svg" : "icons/ht.start.svg")
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: implicitWidth
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignTop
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
            objectName: "recenterButton"
            icon: Qt.resolvedUrl("icons/ht.recenter.svg")
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: implicitWidth
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignTop
            onClicked: AppState.tracking_recenter()
        }

        StatusPill {
            objectName: "statusPill"
            text: AppState.tracking_running ? "Running" : "Stopped"
            dot_color: AppState.tracking_running ? Theme.running : Theme.textSecondary
            Layout.minimumWidth: 100
            Layout.maximumWidth: 100
            Layout.preferredHeight: 28
            Layout.alignment: Qt.AlignTop
        }
    }
}
