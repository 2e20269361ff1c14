import QtQuick
import QtTest
import QtQuick.Layouts
import Talvor

// TestCase itself is invisible; the controls live in this scene.
Item {
    id: scene
    width: 600
    height: 300

    Column {
        x: 14
        y: 14
        spacing: 4
        HeadTrackingTab { id: headTracking }
        ControllerTab { id: controller }
    }

    // The order in which the tabs write AppState.
    property var writes: []
    Connections {
        target: AppState
        function onSettings_pageChanged() { scene.writes.push("settings_page " + AppState.settings_page) }
        function onPresets_openChanged() { scene.writes.push("presets_open " + AppState.presets_open) }
    }

    TestCase {
        name: "SettingsTabs"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            shell.record_all("shell")
            scene.writes = []
        }
        function cleanup() { shell.reset() }

        function test_titles_icons_and_size() {
            compare(findChild(headTracking, "label").text, "Head Tracking")
            compare(findChild(controller, "label").text, "Controller")
            compare(String(headTracking.icon), "qrc:/Talvor/icons/head_tracking.svg")
            compare(String(controller.icon), "qrc:/Talvor/icons/controller.svg")
            for (const tab of [headTracking, controller]) {
                compare(tab.width, 192)
                compare(tab.height, 40)
                compare(tab.Layout.preferredWidth, 192)
                compare(tab.Layout.minimumHeight, 40)
                compare(tab.Layout.maximumHeight, 40)
            }
        }

        function test_selection_follows_the_page_data() {
            return [
                { tag: "head tracking", page: 0, head: true, controller: false },
                { tag: "controller", page: 1, head: false, controller: true },
                { tag: "camera", page: 2, head: false, controller: false },
                { tag: "connection", page: 3, head: false, controller: false },
            ]
        }
        function test_selection_follows_the_page(data) {
            AppState.settings_page = data.page
            compare(headTracking.selected, data.head)
            compare(controller.selected, data.controller)
        }

        function test_click_selects_the_page_then_closes_presets() {
            AppState.settings_page = 0
            AppState.presets_open = true
            scene.writes = []
            mouseClick(controller, 100, 20)
            compare(scene.writes, ["settings_page 1", "presets_open false"])
            verify(controller.selected)
            verify(!headTracking.selected)

            AppState.presets_open = true
            scene.writes = []
            mouseClick(headTracking, 100, 20)
            compare(scene.writes, ["settings_page 0", "presets_open false"])
            verify(headTracking.selected)
            compare(shell.calls.length, 0)
        }

        function test_clicking_the_selected_tab_still_closes_presets() {
            AppState.settings_page = 1
            AppState.presets_open = true
            mouseClick(controller, 100, 20)
            compare(AppState.settings_page, 1)
            compare(AppState.presets_open, false)
            verify(controller.selected)
            // Closed already: nothing changes.
            scene.writes = []
            mouseClick(controller, 100, 20)
            compare(scene.writes, [])
            compare(shell.calls.length, 0)
        }

        function test_shell_writes_move_the_selection_after_clicks() {
            mouseClick(controller, 100, 20)
            AppState.settings_page = 3
            verify(!controller.selected)
            verify(!headTracking.selected)
            AppState.settings_page = 0
            verify(headTracking.selected)
        }
    }
}
