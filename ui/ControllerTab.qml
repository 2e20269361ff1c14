import QtQuick
import QtQuick.Layouts
import Talvor

// The settings sidebar's "Controller" tab: page 1.
SidebarTab {
    text: "Controller"
    icon: Qt.resolvedUrl("icons/controller.svg")
    selected: AppState.settings_page === 1
    width: 192
    Layout.preferredWidth: 192
    Layout.minimumHeight: 40
    Layout.maximumHeight: 40
    onClicked: {
        AppState.settings_page = 1
        AppState.presets_open = false
    }
}
