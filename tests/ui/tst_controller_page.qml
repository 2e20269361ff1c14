import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the page lives in this scene, in a host item
// as wide as each test needs, tall enough to show the whole column.
Item {
    id: scene
    width: 1000
    height: 1000

    Item {
        id: host
        width: 760
        height: 1000
    }

    Component {
        id: pageComponent
        ControllerPage { width: host.width; height: host.height }
    }

    TestCase {
        name: "ControllerPage"
        when: windowShown

        property var page: null

        readonly property var labels: ["Start / Pause", "Recenter", "Rebase", "Glance mode",
                                       "Intervention down", "Intervention up", "Intervention reset"]
        readonly property var defaults: ["Ctrl+Alt+Space", "Ctrl+Alt+R", "Ctrl+Alt+B", "Ctrl+Alt+G",
                                         "Ctrl+Alt+-", "Ctrl+Alt+=", "Ctrl+Alt+0"]
        readonly property var conditional: ["ControllerLearnHint", "CommandToolbar", "CommandListEmpty",
                                            "CommandList", "ClearAllAssignmentsButton", "ControllerStatusText"]

        function init() {
            failOnWarning(/.*/)
            host.width = 760
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        // Sets AppState members, then builds a fresh page and lets its layouts settle.
        function show(state, width) {
            if (width !== undefined)
                host.width = width
            for (const name in state)
                shell.set(name, state[name])
            page = createTemporaryObject(pageComponent, host)
            verify(page !== null)
            settle()
            // A toolbar tells the shell its field starts empty; not under test here.
            shell.clear()
            return page
        }
        function allItems(item) {
            let out = [item]
            for (let i = 0; i < item.children.length; ++i)
                out = out.concat(allItems(item.children[i]))
            return out
        }
        function settle() {
            tryVerify(() => allItems(page).every(item => !isPolishScheduled(item)), 5000, "layouts settled")
        }
        function part(name) { return findChild(page, name) }
        function row(i) { return part("ShortcutRow" + i) }
        function keyButton(i) { return findChild(row(i), "keyButton") }
        // A dropped part may linger until deferred deletion; its loader knows.
        function present() { return conditional.filter(name => part(name + "Loader").item !== null) }
        function calls() { return shell.calls.map(c => c.callback + "(" + c.args.join(",") + ")") }
        function topIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).y }
        function leftIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).x }

        function test_default_rows() {
            show({})
            for (let i = 0; i < 7; ++i) {
                compare(findChild(row(i), "label").text, labels[i])
                compare(keyButton(i).text, defaults[i])
                verify(!keyButton(i).primary)
                if (i > 0)
                    verify(topIn(row(i), page) > topIn(row(i - 1), page), "row " + i + " below the one before")
            }
            compare(part("ShortcutsHeader").text, "GLOBAL SHORTCUTS")
            verify(part("ShortcutsHint").text.startsWith("Work anywhere, even while X-Plane has the focus."))
            compare(row(0).height, 32)
        }

        function test_key_texts_data() {
            const full = defaults
            return [
                { tag: "capturing row 2", slot: 2, texts: full,
                  expect: full.map((t, i) => i === 2 ? "Press keys\u2026" : t) },
                { tag: "no capture", slot: -1, texts: full, expect: full },
                { tag: "empty entry", slot: -1, texts: full.map((t, i) => i === 3 ? "" : t),
                  expect: full.map((t, i) => i === 3 ? "Not set" : t) },
                { tag: "five entries", slot: -1, texts: full.slice(0, 5),
                  expect: full.map((t, i) => i >= 5 ? "Not set" : t) },
                { tag: "markup shows literally", slot: -1, texts: full.map((t, i) => i === 0 ? "<b>x</b>" : t),
                  expect: full.map((t, i) => i === 0 ? "<b>x</b>" : t) },
            ]
        }
        function test_key_texts(data) {
            show({ shortcut_capture_slot: data.slot, shortcut_texts: data.texts })
            for (let i = 0; i < 7; ++i) {
                compare(keyButton(i).text, data.expect[i], "row " + i)
                compare(keyButton(i).primary, i === data.slot, "row " + i + " highlight")
            }
            compare(findChild(keyButton(0), "labelPart").item.textFormat, Text.PlainText)
            compare(shell.calls.length, 0)
        }

        function test_capture_moves() {
            show({ shortcut_capture_slot: 2 })
            shell.set("shortcut_capture_slot", 4)
            compare(keyButton(2).text, "Ctrl+Alt+B")
            verify(!keyButton(2).primary)
            compare(keyButton(4).text, "Press keys\u2026")
            verify(keyButton(4).primary)
            shell.set("shortcut_texts", ["", "", "", "", "", "F5", ""])
            compare(keyButton(5).text, "F5")
            compare(keyButton(4).text, "Press keys\u2026")
        }

        function test_click_starts_capture() {
            show({})
            for (const i of [0, 5]) {
                shell.clear()
                mouseClick(keyButton(i))
                compare(calls(), ["shortcut_capture_start(" + i + ")"])
            }
        }

        function test_key_button_width() {
            show({ shortcut_texts: ["F5", "Ctrl+Alt+Shift+Cmd+PageDown", "", "", "", "", ""] })
            settle()
            verify(keyButton(0).width >= 40)
            compare(keyButton(0).width, findChild(row(0), "keyCell").width)
            // The long text gets its full width; the filler gives way.
            const longButton = keyButton(1)
            compare(longButton.width, longButton.implicitWidth)
            verify(longButton.width > keyButton(0).width)
            fuzzyCompare(leftIn(longButton, row(1)) + longButton.width, row(1).width, 1)
            const filler = findChild(row(1), "filler")
            verify(findChild(row(0), "filler").width - filler.width > 0)
            fuzzyCompare(leftIn(keyButton(0), row(0)) + keyButton(0).width, row(0).width, 1)
        }

        function test_switch_click() {
            show({ controller_enabled: false })
            const sw = part("ControllerSwitch")
            verify(!sw.checked)
            compare(present(), [])
            // The shell's handler must already see the new value.
            let atCall = []
            const listener = () => atCall.push(AppState.controller_enabled)
            shell.callsChanged.connect(listener)
            mouseClick(findChild(sw, "track"))
            shell.callsChanged.disconnect(listener)
            compare(atCall, [true, true])
            compare(AppState.controller_enabled, true)
            // The toolbar comes with the mirror's write, before the callback.
            compare(calls(), ["command_search_edited()", "controller_enabled_toggled(true)"])
            const hint = part("ControllerLearnHintLoader").item
            verify(hint !== null, "learn hint at once")
            compare(hint.text, page.learn_hint_text)
            verify(page.learn_hint_text.startsWith("Press Learn next to a command"))
        }

        function test_switch_follows_outside_write() {
            show({ controller_enabled: false })
            const sw = part("ControllerSwitch")
            shell.set("controller_enabled", true)
            verify(sw.checked)
            verify(part("ControllerLearnHintLoader").item !== null)
            shell.set("controller_enabled", false)
            verify(!sw.checked)
            compare(page.learn_hint_text, "")
            // The switch fires nothing; only the toolbar that came and went spoke.
            compare(calls(), ["command_search_edited()"])
        }

        function test_conditions_data() {
            const one = [{ id: "sim.togglePause", label: "Pause / Resume", category: "Simulator" }]
            return [
                { tag: "off, no status", enabled: false, rows: [], mappings: false, status: "", expect: [] },
                { tag: "off, status", enabled: false, rows: one, mappings: true, status: "boom",
                  expect: ["ControllerStatusText"] },
                { tag: "on, empty, no mappings", enabled: true, rows: [], mappings: false, status: "",
                  expect: ["ControllerLearnHint", "CommandToolbar", "CommandListEmpty", "CommandList"] },
                { tag: "on, filtered empty, mappings", enabled: true, rows: [], mappings: true, status: "",
                  expect: ["ControllerLearnHint", "CommandToolbar", "CommandListEmpty", "CommandList",
                           "ClearAllAssignmentsButton"] },
                { tag: "on, rows, mappings, status", enabled: true, rows: one, mappings: true, status: "boom",
                  expect: ["ControllerLearnHint", "CommandToolbar", "CommandList", "ClearAllAssignmentsButton",
                           "ControllerStatusText"] },
                { tag: "on, rows, no mappings", enabled: true, rows: one, mappings: false, status: "",
                  expect: ["ControllerLearnHint", "CommandToolbar", "CommandList"] },
            ]
        }
        function test_conditions(data) {
            show({ controller_enabled: data.enabled, command_rows: data.rows,
                   controller_has_mappings: data.mappings, controller_status_text: data.status })
            compare(present(), data.expect)
            // Rebuilt live, too: everything goes at once when the controller turns off.
            shell.set("controller_enabled", false)
            compare(present(), data.status !== "" ? ["ControllerStatusText"] : [])
        }

        function test_status_below_group() {
            show({ controller_enabled: false, controller_status_text: "command x not found in the sim" })
            const group = part("RemoteControllerGroup")
            const column = part("ControllerPageColumn")
            compare(topIn(part("ControllerStatusText"), column), topIn(group, column) + group.height + 22)
        }

        function test_geometry_data() {
            return [
                { tag: "1000", host: 1000, page: 760, column: 720, sw: 692 },
                { tag: "760", host: 760, page: 760, column: 720, sw: 692 },
                { tag: "600", host: 600, page: 600, column: 560, sw: 532 },
            ]
        }
        function test_geometry(data) {
            show({ controller_enabled: false }, data.host)
            const scroll = part("ControllerPageScroll")
            const column = part("ControllerPageColumn")
            compare(scroll.width, data.page)
            compare(column.width, data.column)
            compare(column.x, 20)
            compare(column.y, 12)
            compare(part("GlobalShortcutsGroup").width, data.column)
            compare(part("ShortcutsCard").width, data.column)
            compare(part("ControllerSwitchCard").width, data.column)
            const sw = part("ControllerSwitch")
            compare(sw.width, data.sw)
            compare(leftIn(sw, part("ControllerSwitchCard")), 14)
            compare(topIn(sw, part("ControllerSwitchCard")), 14)
            compare(scroll.contentHeight, column.implicitHeight + 24)
            compare(scroll.contentWidth, data.page)
            compare(scroll.contentY, 0)
            compare(topIn(part("RemoteControllerGroup"), column),
                    part("GlobalShortcutsGroup").height + 22)
            // The rows stand 14 inside their card, as wide as it less 28.
            compare(leftIn(row(0), part("ShortcutsCard")), 14)
            compare(row(0).width, data.column - 28)
        }

        function test_content_height_follows_rows() {
            show({ controller_enabled: true })
            const before = part("ControllerPageScroll").contentHeight
            shell.set("controller_status_text", "X-Plane UDP: no reply")
            settle()
            const column = part("ControllerPageColumn")
            compare(part("ControllerPageScroll").contentHeight, column.implicitHeight + 24)
            verify(part("ControllerPageScroll").contentHeight >= before)
        }
    }
}
