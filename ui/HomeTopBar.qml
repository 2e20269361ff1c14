import QtQuick
import Talvor

// The home screen's header row: settings, help, a 14 px gap, the camera pill,
// then free space and the status line at the right end (10 px between cells).
Item {
    id: root
    // The HomeView whose callbacks the pills fire.
    property Item view

    height: 44

    HomePill {
        id: settingsPill
        objectName: "SettingsPill"
        x: 0
        icon: Qt.resolvedUrl("icons/settings.svg")
        onClicked: root.view.settings_clicked()
    }

    HomePill {
        id: helpPill
        objectName: "HelpPill"
        x: settingsPill.width + 10
        icon: Qt.resolvedUrl("icons/help.svg")
        onClicked: root.view.help_clicked()
    }

    HomePill {
        objectName: "CameraPill"
        x: helpPill.x + helpPill.width + 10 + 14 + 10
        enabled: root.view.camera_button_enabled
        opacity: enabled ? 1.0 : 0.4
        icon: Qt.resolvedUrl("icons/camera.svg")
        show_icon: !AppState.xcamera_detected
        badge_text: root.view.xcamera_badge_text
        onClicked: root.view.camera_clicked()
    }

    StatusLine {
        objectName: "StatusLine"
        width: Math.max(56, implicitWidth)
        x: root.width - width
        y: 6
        height: 32
        onClicked: AppState.sim_connected ? AppState.start_pause_toggle() : AppState.xplane_reconnect()
    }
}
