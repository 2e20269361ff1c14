import QtQuick
import QtQuick.Layouts
import Talvor

// The settings sidebar's "Head Tracking" tab: page 0.
SidebarTab {
    text: "Head Tracking"
    icon: Qt.resolvedUrl("icons/head_tracking.svg")
    selected: AppState.settings_page === 0
    width: 192
    Layout.preferredWidth: 192
    Layout.minimumHeight: 40
    Layout.maximumHeight: 40
    onClicked: {
        AppState.settings_page = 0
        AppState.presets_open = false
    }
}
