import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the bar lives in this scene.
Item {
    id: scene
    width: 900
    height: 200

    ControlBar {
        id: bar
        width: 760
        height: 52
    }

    Component {
        id: pillComponent
        StatusPill {}
    }

    TestCase {
        name: "ControlBar"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            shell.record_all("shell")
            bar.width = 760
        }
        function cleanup() { shell.reset() }

        function part(name) { return findChild(bar, name) }
        function label(button) { return findChild(button, "labelPart").item }
        function callbacks() { return shell.calls.map(c => c.callback) }

        function test_presets_label_data() {
            return [
                { tag: "default", name: "Default", text: "Presets  \u25BE  Default" },
                { tag: "user", name: "User", text: "Presets  \u25BE  User" },
                { tag: "empty keeps the trailing blanks", name: "", text: "Presets  \u25BE  " },
                { tag: "markup shown as it stands", name: "<b>x</b>", text: "Presets  \u25BE  <b>x</b>" },
            ]
        }
        function test_presets_label(data) {
            AppState.preset_name = data.name
            const button = part("presetsButton")
            compare(button.text, data.text)
            compare(label(button).text, data.text)
            compare(label(button).textFormat, Text.PlainText)
            compare(button.primary, false)
            compare(String(button.icon), "")
            // As wide as its label needs.
            compare(button.width, button.implicitWidth)
            compare(button.implicitWidth, 24 + label(button).implicitWidth)
        }

        function test_geometry_at_760_data() {
            return [
                { tag: "short name", name: "GA" },
                { tag: "default", name: "Default" },
                { tag: "empty", name: "" },
                { tag: "long name", name: "My very long preset for the airliner at night" },
            ]
        }
        function test_geometry_at_760(data) {
            AppState.preset_name = data.name
            compare(bar.implicitHeight, 52)
            const presets = part("presetsButton")
            const startStop = part("startStopButton")
            const recenter = part("recenterButton")
            const pill = part("statusPill")
            for (const item of [presets, startStop, recenter, pill])
                compare(item.mapToItem(bar, 0, 0).y, 10, item.objectName)
            compare(presets.mapToItem(bar, 0, 0).x, 10)
            compare(presets.height, 32)
            compare(startStop.mapToItem(bar, 0, 0).x, 550)
            compare(recenter.mapToItem(bar, 0, 0).x, 600)
            compare(pill.mapToItem(bar, 0, 0).x, 650)
            compare(startStop.width, 42)
            compare(recenter.width, 42)
            compare(startStop.height, 32)
            compare(pill.width, 100)
            compare(pill.height, 28)
        }

        // Narrower than the cells want: the spacer is gone, the buttons give
        // way, the capsule keeps its size and everything stays inside the bar.
        function test_narrow_bar_keeps_cells_inside() {
            AppState.preset_name = "My very long preset for the airliner at night"
            bar.width = 300
            const presets = part("presetsButton")
            const startStop = part("startStopButton")
            const recenter = part("recenterButton")
            const pill = part("statusPill")
            compare(pill.width, 100)
            compare(pill.mapToItem(bar, 0, 0).x, 190)
            // 280 between the paddings: 32 of spacing, 100 for the capsule;
            // the three buttons share the 148 left, none below 40.
            compare(startStop.width, 40)
            compare(recenter.width, 40)
            compare(presets.width, 68)
            compare(presets.mapToItem(bar, 0, 0).x, 10)
            compare(startStop.mapToItem(bar, 0, 0).x, 10 + 68 + 8 + 0 + 8)
            compare(recenter.mapToItem(bar, 0, 0).x, startStop.mapToItem(bar, 0, 0).x + startStop.width + 8)
            // The label is cut at the button's edge, not drawn over its neighbours.
            verify(presets.clip)
        }

        function test_presets_button_toggles_the_panel() {
            AppState.presets_open = false
            mouseClick(part("presetsButton"))
            compare(AppState.presets_open, true)
            mouseClick(part("presetsButton"))
            compare(AppState.presets_open, false)
            mouseClick(part("presetsButton"))
            compare(AppState.presets_open, true)
            compare(shell.calls.length, 0)
        }

        function test_start_stop_data() {
            return [
                { tag: "stopped", running: false, icon: "ht.start.svg", fires: "start_pause_toggle" },
                { tag: "running", running: true, icon: "ht.stop.svg", fires: "tracking_stop" },
            ]
        }
        function test_start_stop(data) {
            AppState.tracking_running = data.running
            const button = part("startStopButton")
            compare(String(button.icon), "qrc:/Talvor/icons/" + data.icon)
            compare(button.text, "")
            compare(button.primary, false)
            // Read at each click: two quick clicks fire twice.
            mouseClick(button)
            mouseClick(button)
            compare(callbacks(), [data.fires, data.fires])
        }

        function test_start_stop_follows_running_between_clicks() {
            const button = part("startStopButton")
            mouseClick(button)
            AppState.tracking_running = true
            compare(String(button.icon), "qrc:/Talvor/icons/ht.stop.svg")
            mouseClick(button)
            AppState.tracking_running = false
            mouseClick(button)
            compare(callbacks(), ["start_pause_toggle", "tracking_stop", "start_pause_toggle"])
        }

        function test_recenter() {
            const button = part("recenterButton")
            compare(String(button.icon), "qrc:/Talvor/icons/ht.recenter.svg")
            compare(button.text, "")
            mouseClick(button)
            compare(callbacks(), ["tracking_recenter"])
        }

        function test_status_pill_data() {
            return [
                { tag: "stopped", running: false, text: "Stopped", dot: "#99ebebf5" },
                { tag: "running", running: true, text: "Running", dot: "#30d158" },
            ]
        }
        function test_status_pill(data) {
            AppState.tracking_running = data.running
            const pill = part("statusPill")
            compare(pill.text, data.text)
            compare(String(pill.dot_color), data.dot)
            compare(String(findChild(pill, "dot").color), data.dot)
            compare(findChild(pill, "label").text, data.text)
        }

        // The dot and the word stand centred together; the dot 10 × 10 at
        // y 9, the word 28 high, 16 px right of the dot's left edge.
        function test_pill_layout_data() {
            return [
                { tag: "running", text: "Running" },
                { tag: "stopped", text: "Stopped" },
                { tag: "empty", text: "" },
            ]
        }
        function test_pill_layout(data) {
            const pill = createTemporaryObject(pillComponent, scene, { text: data.text })
            compare(pill.width, 100)
            compare(pill.height, 28)
            compare(pill.radius, 14)
            compare(String(pill.color), "#2c2c2e")
            compare(String(pill.dot_color), "#99ebebf5")
            const dot = findChild(pill, "dot")
            const word = findChild(pill, "label")
            compare(word.width, word.implicitWidth)
            compare(dot.x, 10 + (80 - (16 + word.width)) / 2)
            compare(dot.y, 9)
            compare(dot.width, 10)
            compare(dot.height, 10)
            compare(dot.radius, 5)
            compare(word.x, dot.x + 16)
            compare(word.y, 0)
            compare(word.height, 28)
            compare(word.font.pixelSize, 12)
            compare(String(word.color), "#99ebebf5")
            compare(word.verticalAlignment, Text.AlignVCenter)
        }

        function test_pill_moves_with_the_word() {
            const pill = part("statusPill")
            const dot = findChild(pill, "dot")
            const word = findChild(pill, "label")
            AppState.tracking_running = false
            const stopped = [dot.x, word.width]
            AppState.tracking_running = true
            verify(word.width !== stopped[1], "the two words differ in width")
            compare(dot.x, 10 + (80 - (16 + word.width)) / 2)
            compare(word.x, dot.x + 16)
            compare(dot.y, 9)
        }
    }
}
