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
        QuickViewsPanel { y: 40; width: 340; height: implicitHeight }
    }

    TestCase {
        name: "QuickViewsPanel"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        // `count` rows; quick view N's at 16 + N, `texts` by digit.
        function buttons(count, texts) {
            const rows = []
            for (let r = 0; r < count; ++r) {
                const quick = r >= 16
                rows.push({ button: quick ? (texts?.[r - 16] ?? "") : "",
                            id: quick ? "camera.quickview." + (r - 16) : "camera.other." + r })
            }
            return rows
        }
        function make(width) {
            const panel = createTemporaryObject(panelComponent, scene, { width: width ?? 340 })
            verify(panel !== null)
            return panel
        }
        function key(panel, n) { return findChild(panel, "key" + n) }
        function at(item, panel) { return item.mapToItem(panel, 0, 0) }
        function calls() { return shell.calls.map((c) => [c.callback].concat(c.args)) }
        function near(actual, expected, what) {
            verify(Math.abs(actual - expected) <= 0.01, what + ": " + actual + " is not " + expected)
        }
        function open_menu(k) {
            mouseClick(k, 20, 20, Qt.RightButton)
            tryCompare(k.menu, "opened", true)
            return k.menu
        }
        function choose(k, entry) {
            const menu = open_menu(k)
            mouseClick(findChild(menu.contentItem, entry), 20, 17)
            tryCompare(k, "menu", null)
        }

        // P is the sheet's width, min(window - 40, 340); columns in the panel.
        function test_geometry_data() {
            return [{ tag: "window 800", P: 340, K: 284 / 3, columns: [18, 122.67, 227.33] },
                    { tag: "window 300", P: 260, K: 68, columns: [18, 96, 174] },
                    { tag: "window 200", P: 160, K: 104 / 3, columns: [18, 62.67, 107.33] }]
        }
        function test_geometry(data) {
            const panel = make(data.P)
            const hint = findChild(panel, "hint")
            compare(panel.implicitHeight, 358 + hint.height)
            const order = [[7, 8, 9], [4, 5, 6], [1, 2, 3], [0]]
            for (let r = 0; r < 4; ++r) {
                const row = findChild(panel, "row" + (r + 1))
                compare([row.x, row.y, row.width, row.height], [18, [8, 92, 176, 260][r], data.P - 36, 74])
                order[r].forEach((n, c) => {
                    const k = key(panel, n)
                    compare(k.label, String(n))
                    near(k.width, data.K, "width of " + n)
                    compare(k.height, 74)
                    near(at(k, panel).x, r === 3 ? data.columns[1] : data.columns[c], "x of " + n)
                    compare(at(k, panel).y, row.y)
                })
            }
            compare(key(panel, 0).width, key(panel, 8).width)
            compare([hint.x, hint.y, hint.width], [18, 344, data.P - 36])
            compare(hint.text, "Right-click a key to memorise this view or assign a controller button.")
            compare(hint.font.pixelSize, 11)
            compare(String(hint.color), "#4debebf5")
            compare(hint.wrapMode, Text.WordWrap)
            compare(hint.height, hint.implicitHeight)
        }

        // Height beyond what it asks for changes no place.
        function test_taller_panel_keeps_its_places() {
            const panel = make(340)
            panel.height = 700
            for (let r = 0; r < 4; ++r) compare(findChild(panel, "row" + (r + 1)).y, [8, 92, 176, 260][r])
            compare(findChild(panel, "hint").y, 344)
            compare(findChild(panel, "hint").height, findChild(panel, "hint").implicitHeight)
        }

        function test_keys_fire_with_their_digit_data() {
            return [{ tag: "0", n: 0, row: 16 }, { tag: "7", n: 7, row: 23 }, { tag: "3", n: 3, row: 19 }]
        }
        function test_keys_fire_with_their_digit(data) {
            const rows = buttons(26)
            rows[data.row].button = "B4"
            shell.set("camera_action_buttons", rows)
            const panel = make()
            const k = key(panel, data.n)
            compare(k.action_id, "camera.quickview." + data.n)
            compare(k.button_text, "B4")
            mouseClick(k, 20, 20)
            choose(k, "memorizeEntry")
            choose(k, "assignEntry")
            choose(k, "clearEntry")
            const id = "camera.quickview." + data.n
            compare(calls(), [["quick_view_recall", data.n], ["quick_view_store", data.n],
                              ["view_button_assign", id], ["view_button_clear", id]])
            // Only that key shows a badge.
            for (let n = 0; n < 10; ++n) compare(findChild(key(panel, n), "badge") !== null, n === data.n, "badge " + n)
        }

        // The id is read when the entry is chosen, from the model as it is then.
        function test_assign_reads_the_row_at_the_event() {
            shell.set("camera_action_buttons", buttons(26))
            const panel = make()
            const menu = open_menu(key(panel, 3))
            const rows = buttons(26)
            rows[19].id = "camera.quickview.replaced"
            shell.set("camera_action_buttons", rows)
            mouseClick(findChild(menu.contentItem, "assignEntry"), 20, 17)
            compare(calls(), [["view_button_assign", "camera.quickview.replaced"]])
        }

        // Keys 4 to 9 lack their rows: empty ids, yet recall and store still
        // go with their digit.
        function test_short_model() {
            shell.set("camera_action_buttons", buttons(20, ["B1", "B2", "B3", "B4"]))
            const panel = make()
            for (let n = 0; n < 10; ++n) {
                compare(key(panel, n).action_id, n < 4 ? "camera.quickview." + n : "", "id " + n)
                compare(key(panel, n).button_text, n < 4 ? "B" + (n + 1) : "", "button " + n)
            }
            const k = key(panel, 6)
            mouseClick(k, 20, 20)
            choose(k, "memorizeEntry")
            choose(k, "assignEntry")
            choose(k, "clearEntry")
            compare(calls(), [["quick_view_recall", 6], ["quick_view_store", 6],
                              ["view_button_assign", ""], ["view_button_clear", ""]])
        }

        function test_only_the_learning_key_shows_it() {
            shell.set("camera_action_buttons", buttons(26))
            const panel = make()
            shell.set("learning_action", "camera.quickview.5")
            for (let n = 0; n < 10; ++n) {
                compare(key(panel, n).learning, n === 5, "key " + n)
                compare(key(panel, n).border.width, n === 5 ? 2 : 1)
            }
        }
    }
}
