import QtQuick
import QtQuick.Controls
import Talvor

// The window menu, drawn across the top of the window. Its entries only set
// AppState members or fire its callbacks.
MenuBar {
    id: bar

    // The entries' shortcuts work only while the menu is offered, and never
    // while a shortcut row captures keys: the capture takes every key.
    readonly property bool shortcuts_on: AppState.platform_windows
                                         && AppState.shortcut_capture_slot < 0

    function open_settings() { AppState.settings_open = true }
    // The tab first, so that the sheet opens on it.
    function open_cameras(tab) {
        AppState.cameras_tab = tab
        AppState.cameras_open = true
    }
    function open_site_page(path) { AppState.open_link(WebLinks.site_address + path) }

    Menu {
        title: "Tracking"
        Action {
            text: AppState.tracking_running ? "Pause" : "Start"
            onTriggered: AppState.start_pause_toggle()
        }
        Action { text: "Recenter"; onTriggered: AppState.tracking_recenter() }
        Action { text: "Rebase"; onTriggered: AppState.tracking_rebase() }
        Action { text: "Toggle Glance"; onTriggered: AppState.glance_toggle() }
        MenuSeparator {}
        Action { text: "Stop"; onTriggered: AppState.tracking_stop() }
    }

    Menu {
        title: "View"
        Action {
            // The shortcut the entry stands for, also while it is switched off.
            readonly property string keys: "Ctrl+,"
            text: "Settings\u2026"
            shortcut: bar.shortcuts_on ? keys : ""
            onTriggered: bar.open_settings()
        }
        Action { text: "Presets"; onTriggered: AppState.menu_open = true }
        MenuSeparator {}
        Action {
            readonly property string keys: "Ctrl+Alt+1"
            text: "Custom Cameras"
            enabled: !AppState.xcamera_detected
            shortcut: bar.shortcuts_on ? keys : ""
            onTriggered: bar.open_cameras(0)
        }
        Action {
            readonly property string keys: "Ctrl+Alt+2"
            text: "Default Cameras"
            enabled: !AppState.xcamera_detected
            shortcut: bar.shortcuts_on ? keys : ""
            onTriggered: bar.open_cameras(1)
        }
        Action {
            readonly property string keys: "Ctrl+Alt+3"
            text: "Quick Views"
            enabled: !AppState.xcamera_detected
            shortcut: bar.shortcuts_on ? keys : ""
            onTriggered: bar.open_cameras(2)
        }
    }

    Menu {
        title: "Help"
        Action { text: "Talvor Help"; onTriggered: AppState.help_visible = true }
        Action { text: "Check for Updates\u2026"; onTriggered: AppState.update_check() }
        MenuSeparator {}
        Action { text: "Website"; onTriggered: bar.open_site_page("") }
        Action { text: "Support"; onTriggered: bar.open_site_page("/support") }
        Action { text: "Privacy Policy"; onTriggered: bar.open_site_page("/privacy") }
        Action { text: "Terms of Use"; onTriggered: bar.open_site_page("/terms") }
    }

    // Ctrl+Shift+"," arrives as Ctrl+"<" on X11 (US layout); an Action holds
    // one sequence, so Settings' second way in is a shortcut of its own.
    Shortcut {
        objectName: "settingsShiftShortcut"
        sequence: "Ctrl+<"
        enabled: bar.shortcuts_on
        onActivated: bar.open_settings()
    }
}
