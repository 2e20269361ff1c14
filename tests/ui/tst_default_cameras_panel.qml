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
        DefaultCamerasPanel { y: 40; width: 340; height: implicitHeight }
    }

    TestCase {
        name: "DefaultCamerasPanel"
        when: windowShown

        readonly property var captions: ["Default", "Free", "Circle", "Ride Along",
                                         "Runway", "Tower", "Linear Spot", "Still Spot"]
        readonly property var views: ["default", "free", "circle", "ride-along",
                                      "runway", "tower", "linear-spot", "still-spot"]

        function init() {
            failOnWarning(/.*/)
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        // All 26 rows, the default views' at 8 to 15; `texts` by view.
        function buttons(texts) {
            const rows = []
            for (let r = 0; r < 26; ++r) {
                const id = r < 8 ? "camera.internal.seat" + r
                         : r < 16 ? "camera.default." + views[r - 8] : "camera.quickview." + (r - 16)
                rows.push({ button: r >= 8 && r < 16 ? (texts[r - 8] ?? "") : "", id: id })
            }
            return rows
        }
        function make(width) {
            const panel = createTemporaryObject(panelComponent, scene, { width: width ?? 340 })
            verify(panel !== null)
            return panel
        }
        function tile(panel, i) { return findChild(panel, "tile" + i) }
        function at(item, panel) { return item.mapToItem(panel, 0, 0) }
        function calls() { return shell.calls.map((c) => [c.callback].concat(c.args)) }
        function badge(t) {
            const b = findChild(t, "badge")
            return b === null ? "" : findChild(b, "badgeText").text
        }

        // P is the sheet's width, min(window - 40, 340).
        function test_layout_data() {
            return [{ tag: "window 800", P: 340, T: 147, right: 157 },
                    { tag: "window 380", P: 340, T: 147, right: 157 },
                    { tag: "window 300", P: 260, T: 107, right: 117 }]
        }
        function test_layout(data) {
            const panel = make(data.P)
            const C = data.P - 36
            const hint = findChild(panel, "hint")
            compare(panel.implicitHeight, 389 + hint.height)
            for (let r = 0; r < 4; ++r) {
                const row = findChild(panel, "row" + (r + 1))
                compare([row.x, row.y, row.width, row.height], [18, [8, 97, 186, 275][r], C, 88])
                compare(tile(panel, 2 * r).x, 0)
                compare(tile(panel, 2 * r + 1).x, data.right)
            }
            for (let d = 0; d < 3; ++d) {
                const divider = findChild(panel, "divider" + (d + 1))
                compare([divider.x, divider.y, divider.width, divider.height], [18, [96, 185, 274][d], C, 1])
            }
            for (let i = 0; i < 8; ++i) {
                const t = tile(panel, i)
                compare([t.width, t.height], [data.T, 88])
                compare(t.label, captions[i])
                compare(String(t.icon), "qrc:/Talvor/icons/view." + views[i] + ".png")
                // Never editable, never dimmed, every menu below.
                compare([t.editable, t.empty, t.menu_above], [false, false, false])
                compare(String(findChild(t, "icon").color), "#ffffff")
            }
            compare([hint.x, hint.y, hint.width], [18, 375, C])
            compare(hint.text, "Right-click a camera to assign a controller button.")
            compare(hint.font.pixelSize, 11)
            compare(String(hint.color), "#4debebf5")
            compare(hint.wrapMode, Text.WordWrap)
        }

        function test_click_selects_the_view_data() {
            return [{ tag: "Default", tile: 0, view: 0 }, { tag: "Ride Along", tile: 3, view: 3 },
                    { tag: "Tower", tile: 5, view: 5 }, { tag: "Still Spot", tile: 7, view: 7 }]
        }
        function test_click_selects_the_view(data) {
            const panel = make()
            compare(tile(panel, data.tile).label, data.tag)
            mouseClick(tile(panel, data.tile), 20, 20)
            compare(calls(), [["sim_view_select", data.view]])
        }

        function test_same_tile_twice_fires_twice() {
            const panel = make()
            mouseClick(tile(panel, 5), 20, 20)
            mouseClick(tile(panel, 5), 60, 80)
            compare(calls(), [["sim_view_select", 5], ["sim_view_select", 5]])
            // No tile marks the view the simulator shows.
            for (let i = 0; i < 8; ++i) compare(findChild(tile(panel, i), "caption").text, captions[i])
        }

        // The bottom row's menus open below, with the two entries only.
        function test_bottom_row_menu_below() {
            shell.set("camera_action_buttons", buttons([]))
            const panel = make()
            const t = tile(panel, 7)
            mouseClick(t, 20, 20, Qt.RightButton)
            const menu = t.menu
            tryCompare(menu, "opened", true)
            compare(menu.height, 82)
            compare(menu.y - at(t, scene).y, 92)
            compare(findChild(menu.contentItem, "overwriteLoader").item, null)
            compare(findChild(menu.contentItem, "removeLoader").item, null)
            mouseClick(findChild(menu.contentItem, "assignEntry"), 20, 17)
            compare(calls(), [["view_button_assign", "camera.default.still-spot"]])
            tryCompare(t, "menu", null)
        }

        function test_menu_with_rows_missing_data() {
            return [{ tag: "no rows", rows: 0 }, { tag: "rows 0 to 11", rows: 12 }]
        }
        // A tile whose row is missing sends "" from both entries.
        function test_menu_with_rows_missing(data) {
            shell.set("camera_action_buttons", buttons([]).slice(0, data.rows))
            const panel = make()
            const t = tile(panel, 6)
            for (const entry of ["assignEntry", "clearEntry"]) {
                mouseClick(t, 20, 20, Qt.RightButton)
                const menu = t.menu
                tryCompare(menu, "opened", true)
                mouseClick(findChild(menu.contentItem, entry), 20, 17)
                tryCompare(t, "menu", null)
            }
            compare(calls(), [["view_button_assign", ""], ["view_button_clear", ""]])
            if (data.rows === 12) compare(tile(panel, 3).action_id, "camera.default.ride-along")
        }

        // The id is read when the entry is chosen, from the model as it is then.
        function test_clear_reads_the_row_at_the_event() {
            shell.set("camera_action_buttons", buttons([]))
            const panel = make()
            const t = tile(panel, 5)
            mouseClick(t, 20, 20, Qt.RightButton)
            const menu = t.menu
            tryCompare(menu, "opened", true)
            const rows = buttons(["", "", "", "", "", "B3"])
            rows[13].id = "camera.default.replaced"
            shell.set("camera_action_buttons", rows)
            compare(findChild(menu.contentItem, "clearEntry").dimmed, false)
            mouseClick(findChild(menu.contentItem, "clearEntry"), 20, 17)
            compare(calls(), [["view_button_clear", "camera.default.replaced"]])
        }

        function test_badge_and_learning_follow_their_rows() {
            shell.set("camera_action_buttons", buttons(["", "", "", "", "B9"]))
            const panel = make()
            for (let i = 0; i < 8; ++i) compare(badge(tile(panel, i)), i === 4 ? "B9" : "", captions[i])
            shell.set("learning_action", "camera.default.free")
            for (let i = 0; i < 8; ++i) {
                compare(tile(panel, i).learning, i === 1, captions[i])
                compare(findChild(tile(panel, i), "caption").text, i === 1 ? "Press a button…" : captions[i])
            }
            // A seat's id matches none of these tiles.
            shell.set("learning_action", "camera.internal.seat1")
            for (let i = 0; i < 8; ++i) compare(tile(panel, i).learning, false)
        }
    }
}
