import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the panel lives in this scene.
Item {
    id: scene
    width: 400
    height: 640

    Component {
        id: panelComponent
        CustomCamerasPanel { y: 40; width: 340; height: implicitHeight }
    }

    TestCase {
        name: "CustomCamerasPanel"
        when: windowShown

        readonly property var captions: ["Pilot", "Co-Pilot", "User 1", "User 2", "Seat 1", "Seat 2", "Seat 3", "Seat 4"]
        readonly property var seats: ["pilot", "co-pilot", "user-1", "user-2",
                                      "passenger-1", "passenger-2", "passenger-3", "passenger-4"]

        function init() {
            failOnWarning(/.*/)
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        function buttons(texts) {
            return seats.map((s, i) => ({ button: texts[i] ?? "", id: "camera.internal." + s }))
        }
        function make(width) {
            const panel = createTemporaryObject(panelComponent, scene, { width: width ?? 340 })
            verify(panel !== null)
            return panel
        }
        function tile(panel, i) { return findChild(panel, "tile" + i) }
        function at(item, panel) { return item.mapToItem(panel, 0, 0) }
        function calls() { return shell.calls.map((c) => [c.callback].concat(c.args)) }

        // P is the sheet's width, min(window - 40, 340).
        function test_layout_data() {
            return [{ tag: "window 800", P: 340, T: 147, right: 175 },
                    { tag: "window 300", P: 260, T: 107, right: 135 },
                    { tag: "window 301", P: 261, T: 107.5, right: 135.5 }]
        }
        function test_layout(data) {
            const panel = make(data.P)
            const C = data.P - 36
            const hint = findChild(panel, "hint")
            compare(panel.implicitHeight, 389 + hint.height)
            for (let r = 0; r < 4; ++r) {
                const row = findChild(panel, "row" + (r + 1))
                compare([row.x, row.y, row.width, row.height], [18, [8, 97, 186, 275][r], C, 88])
            }
            for (let d = 0; d < 3; ++d) {
                const divider = findChild(panel, "divider" + (d + 1))
                compare([divider.x, divider.y, divider.width, divider.height], [18, [96, 185, 274][d], C, 1])
                compare(String(divider.color), "#14ffffff")
            }
            for (let i = 0; i < 8; ++i) {
                const t = tile(panel, i)
                compare(t.width, data.T)
                compare(t.height, 88)
                compare(at(t, panel).x, i % 2 === 0 ? 18 : data.right)
                compare(t.editable, true)
                compare(t.menu_above, i >= 6)
                compare(String(t.icon), "qrc:/Talvor/icons/seat." + seats[i] + ".svg")
            }
            compare([hint.x, hint.y, hint.width], [18, 375, C])
            compare(hint.text, "Tap an empty slot to save the current view. Right-click a camera to assign a controller button.")
            compare(hint.font.pixelSize, 11)
            compare(String(hint.color), "#4debebf5")
            verify(hint.lineCount > 1)
        }

        function test_defaults() {
            const panel = make()
            for (let i = 0; i < 8; ++i) {
                const t = tile(panel, i)
                compare(t.label, captions[i])
                compare(t.empty, true)
                compare(t.button_text, "")
                compare(findChild(t, "badge"), null)
            }
        }

        function test_models() {
            shell.set("seat_slots", captions.slice(0, 3).map((c, i) => ({ label: c, saved: i === 1 })))
            shell.set("camera_action_buttons", buttons(["", "", "", "", "", "B12"]))
            const panel = make()
            for (let i = 0; i < 8; ++i) {
                const t = tile(panel, i)
                compare(t.label, i < 3 ? captions[i] : "")
                compare(t.empty, i !== 1)
                compare(t.action_id, "camera.internal." + seats[i])
                const badge = findChild(t, "badge")
                compare(badge === null ? "" : findChild(badge, "badgeText").text, i === 5 ? "B12" : "")
            }
            // Rows the model lacks give empty ids.
            shell.set("camera_action_buttons", buttons([]).slice(0, 2))
            compare(tile(panel, 2).action_id, "")
            compare(tile(panel, 1).action_id, "camera.internal.co-pilot")
            shell.set("learning_action", "camera.internal.co-pilot")
            compare(tile(panel, 1).learning, true)
            compare(tile(panel, 2).learning, false)
        }

        function test_clicks_select_data() {
            return [{ tag: "empty tile", seat: 2, saved: false }, { tag: "saved tile", seat: 6, saved: true }]
        }
        function test_clicks_select(data) {
            shell.set("seat_slots", captions.map((c, i) => ({ label: c, saved: data.saved })))
            const panel = make()
            mouseClick(tile(panel, data.seat), 20, 20)
            compare(calls(), [["seat_view_select", data.seat]])
        }

        function test_menu_entries_data() {
            return [{ tag: "overwrite", entry: "overwriteEntry", call: ["seat_view_capture", 7] },
                    { tag: "remove", entry: "removeEntry", call: ["seat_view_forget", 7] },
                    { tag: "assign", entry: "assignEntry", call: ["view_button_assign", "camera.internal.passenger-4"] },
                    { tag: "clear", entry: "clearEntry", call: ["view_button_clear", "camera.internal.passenger-4"] }]
        }
        function test_menu_entries(data) {
            shell.set("camera_action_buttons", buttons([]))
            const panel = make()
            const t = tile(panel, 7)
            mouseClick(t, 20, 20, Qt.RightButton)
            const menu = t.menu
            tryCompare(menu, "opened", true)
            compare(menu.y - at(t, scene).y, -158)
            mouseClick(findChild(menu.contentItem, data.entry), 20, 17)
            compare(calls(), [data.call])
            tryCompare(t, "menu", null)
        }

        // The id is read when the entry is chosen, from the model as it is then.
        function test_assign_reads_the_row_at_the_event() {
            shell.set("camera_action_buttons", buttons([]))
            const panel = make()
            const t = tile(panel, 0)
            mouseClick(t, 20, 20, Qt.RightButton)
            const menu = t.menu
            tryCompare(menu, "opened", true)
            const rows = buttons([])
            rows[0].id = "camera.internal.replaced"
            shell.set("camera_action_buttons", rows)
            mouseClick(findChild(menu.contentItem, "assignEntry"), 20, 17)
            compare(calls(), [["view_button_assign", "camera.internal.replaced"]])
        }

        // The panel goes (the sheet switches tabs) while a menu is open.
        function test_panel_destroyed_with_menu_open() {
            const panel = createTemporaryObject(panelComponent, scene, { width: 340 })
            const t = tile(panel, 0)
            mouseClick(t, 20, 20, Qt.RightButton)
            const menu = t.menu
            tryCompare(menu, "opened", true)
            panel.destroy()
            tryCompare(menu, "tile", null)
            compare(menu.height, 82)
            tryCompare(findChild(menu.contentItem, "removeLoader"), "item", null)
            mouseClick(findChild(menu.contentItem, "clearEntry"), 20, 17)
            compare(calls(), [])
            tryVerify(() => menu === null || !menu.visible)
        }
    }
}
