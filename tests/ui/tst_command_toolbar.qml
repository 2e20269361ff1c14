import QtQuick
import QtTest
import Talvor

// The remote controller's header, learn hint, search field, filter tabs and
// the list states under them, on the Controller page.
Item {
    id: scene
    width: 1000
    height: 1000

    Item {
        id: host
        width: 760
        height: 1000
    }
    // Something else that takes the keyboard focus when clicked.
    TextInput {
        id: elsewhere
        x: 800
        y: 900
        width: 100
        height: 30
    }

    Component {
        id: toolbarComponent
        CommandToolbar {}
    }
    Component {
        id: pageComponent
        ControllerPage { width: host.width; height: host.height }
    }

    TestCase {
        name: "CommandToolbar"
        when: windowShown

        property var page: null

        function init() {
            failOnWarning(/.*/)
            host.width = 760
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        function show(state, width) {
            if (width !== undefined)
                host.width = width
            for (const name in state)
                shell.set(name, state[name])
            page = createTemporaryObject(pageComponent, host)
            verify(page !== null)
            settle()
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
        function loaded(name) { return part(name + "Loader").item }
        function calls() { return shell.calls.map(c => c.callback + "(" + c.args.join(",") + ")") }
        function topIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).y }
        function leftIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).x }
        function input() { return part("CommandSearchInput") }
        function placeholder() { return loaded("CommandSearchPlaceholder") }
        function tab(i) { return part("CommandFilterTab" + i) }
        function edits() {
            return shell.calls.filter(c => c.callback === "command_search_edited").map(c => c.args[0])
        }
        function focusField() {
            mouseClick(input())
            tryVerify(() => input().activeFocus)
        }

        function test_header_and_hint() {
            show({ controller_enabled: false })
            const header = part("RemoteControllerHeader")
            compare(header.text, "REMOTE CONTROLLER")
            compare(header.font.pixelSize, 12)
            compare(header.font.weight, Font.Medium)
            fuzzyCompare(header.font.letterSpacing, 0.4, 0.02)
            compare(header.color, Theme.textSecondary)
            compare(header.width, 720)
            compare(part("ControllerLearnHintLoader").item, null)
            compare(part("CommandToolbarLoader").item, null)
            // 22 under the shortcuts section, the switch card 6 under the header.
            const column = part("ControllerPageColumn")
            const group = part("RemoteControllerGroup")
            const shortcuts = part("GlobalShortcutsGroup")
            compare(topIn(header, column), topIn(shortcuts, column) + shortcuts.height + 22)
            verify(header.height > 0)
            compare(topIn(part("ControllerSwitchCard"), column), topIn(header, column) + header.height + 6)

            shell.set("controller_enabled", true)
            settle()
            const hint = loaded("ControllerLearnHint")
            compare(hint.text, "Press Learn next to a command, then press any button on your joystick. Each button can be assigned to only one command.")
            compare(hint.font.pixelSize, 12)
            compare(hint.color, Theme.textSecondary)
            compare(hint.wrapMode, Text.WordWrap)
            compare(hint.width, 720)
            const card = part("ControllerSwitchCard")
            compare(topIn(hint, column), topIn(card, column) + card.height + 6)
            compare(hint.height, hint.implicitHeight)
            // Wrapped at a narrow column.
            host.width = 300
            settle()
            verify(hint.lineCount > 1)
            compare(hint.width, 260)
        }

        function test_toolbar_geometry_data() {
            return [
                { tag: "1000", host: 1000, column: 720 },
                { tag: "760", host: 760, column: 720 },
                { tag: "600", host: 600, column: 560 },
            ]
        }
        function test_toolbar_geometry(data) {
            show({ controller_enabled: true }, data.host)
            const toolbar = part("CommandToolbar")
            const box = part("CommandSearchBox")
            const tabs = part("CommandFilterTabs")
            compare(toolbar.width, data.column)
            compare(toolbar.height, 78)
            compare(box.width, data.column)
            compare(box.height, 36)
            compare(box.radius, 10)
            compare(box.color, Theme.searchBox)
            compare(box.border.width, 1)
            compare(box.border.color, Theme.searchBoxBorder)
            compare(input().x, 14)
            compare(input().width, data.column - 28)
            compare(input().height, 36)
            compare(input().font.pixelSize, 16)
            compare(input().text, "")
            verify(!input().activeFocus)
            const ph = placeholder()
            compare(ph.text, "Search commands")
            compare(ph.color, Theme.placeholder)
            compare(ph.font.pixelSize, 16)
            compare(leftIn(ph, box), 14)
            compare(ph.width, data.column - 28)
            fuzzyCompare(topIn(ph, box), (36 - ph.height) / 2, 0.5)
            compare(tabs.width, data.column)
            compare(tabs.height, 32)
            compare(topIn(tabs, toolbar), 46)
            // The three tabs in a group centred between equal fillers, 6 apart.
            const left = findChild(tabs, "leftFiller")
            const right = findChild(tabs, "rightFiller")
            fuzzyCompare(left.width, right.width, 1)
            verify(left.width > 0)
            for (let i = 0; i < 3; ++i) {
                compare(tab(i).text, ["All", "Assigned", "Unassigned"][i])
                compare(tab(i).width, Math.ceil(tab(i).implicitWidth))
                compare(tab(i).height, 32)
                compare(tab(i).y, 0)
                if (i > 0)
                    fuzzyCompare(leftIn(tab(i), tabs), leftIn(tab(i - 1), tabs) + tab(i - 1).width + 6, 1)
            }
            // Toolbar is the column's next cell after the remote controller group.
            const column = part("ControllerPageColumn")
            const group = part("RemoteControllerGroup")
            compare(topIn(toolbar, column), topIn(group, column) + group.height + 22)
        }

        // Alone: on the page the shortcut rows keep the column wider than this.
        function test_tabs_never_below_40_data() {
            return [ { tag: "squeezed", width: 180 }, { tag: "narrower than three tabs", width: 110 } ]
        }
        function test_tabs_never_below_40(data) {
            const toolbar = createTemporaryObject(toolbarComponent, host, { width: data.width })
            tryVerify(() => !isPolishScheduled(toolbar) && !isPolishScheduled(findChild(toolbar, "CommandFilterTabs")))
            page = toolbar
            const tabs = findChild(toolbar, "CommandFilterTabs")
            // Three tabs of 40 and four gaps of 6 at the least.
            compare(tabs.width, Math.max(data.width, 144))
            for (let i = 0; i < 3; ++i)
                verify(tab(i).width >= 40, "tab " + i + " is " + tab(i).width)
            verify(tab(2).width < tab(2).implicitWidth)
            // What the row has is shared out; the tabs still fit it, the
            // empty fillers keeping their gaps.
            fuzzyCompare(leftIn(tab(2), tabs) + tab(2).width, tabs.width - 6, 1)
        }

        function test_typing_and_deleting() {
            show({ controller_enabled: true })
            // Created with an empty field: the shell is told once.
            compare(calls(), ["command_search_edited()"])
            shell.clear()
            focusField()
            compare(part("CommandSearchBox").border.color, Theme.accent)
            keyClick("c")
            compare(placeholder(), null)
            keyClick("a")
            keyClick("m")
            compare(input().text, "cam")
            compare(edits(), ["c", "ca", "cam"])
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Backspace)
            compare(edits(), ["c", "ca", "cam", "ca", "c", ""])
            verify(placeholder() !== null)
            shell.clear()
            keyClick(Qt.Key_Space)
            compare(edits(), [" "])
            compare(placeholder(), null)
            shell.clear()
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            // Moving the cursor is no edit either.
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Home)
            compare(shell.calls.length, 0)
            compare(input().text, " ")
        }

        function test_border_follows_focus() {
            show({ controller_enabled: true })
            const box = part("CommandSearchBox")
            compare(box.border.color, Theme.searchBoxBorder)
            focusField()
            compare(box.border.color, Theme.accent)
            mouseClick(elsewhere)
            tryVerify(() => !input().activeFocus)
            compare(box.border.color, Theme.searchBoxBorder)
        }

        function test_tab_click_data() {
            return [ { tag: "All", index: 0 }, { tag: "Assigned", index: 1 }, { tag: "Unassigned", index: 2 } ]
        }
        function test_tab_click(data) {
            show({ controller_enabled: true, command_filter: (data.index + 1) % 3 })
            shell.clear()
            // What the shell's handler sees when it runs.
            const seen = []
            const look = () => seen.push(AppState.command_filter)
            shell.callsChanged.connect(look)
            mouseClick(tab(data.index))
            mouseClick(tab(data.index))
            shell.callsChanged.disconnect(look)
            compare(calls(), ["command_filter_selected(" + data.index + ")",
                              "command_filter_selected(" + data.index + ")"])
            compare(seen, [data.index, data.index])
            compare(AppState.command_filter, data.index)
            for (let i = 0; i < 3; ++i)
                compare(tab(i).primary, i === data.index, "tab " + i)
        }

        function test_controller_off_and_on() {
            show({ controller_enabled: true, command_filter: 2 })
            focusField()
            keyClick("x")
            compare(input().text, "x")
            shell.set("controller_enabled", false)
            compare(part("CommandToolbarLoader").item, null)
            shell.clear()
            shell.set("controller_enabled", true)
            settle()
            compare(input().text, "")
            verify(!input().activeFocus)
            verify(placeholder() !== null)
            compare(calls(), ["command_search_edited()"])
            verify(tab(2).primary)
            verify(!tab(0).primary)
        }

        function test_empty_wording_data() {
            return [
                { tag: "All", filter: 0, expect: "No commands available." },
                { tag: "Assigned", filter: 1, expect: "No commands assigned yet." },
                { tag: "Unassigned", filter: 2, expect: "No commands available." },
            ]
        }
        function test_empty_wording(data) {
            show({ controller_enabled: true, command_filter: data.filter })
            const empty = loaded("CommandListEmpty")
            compare(empty.text, data.expect)
            compare(empty.font.pixelSize, 13)
            compare(empty.color, Theme.textSecondary)
            compare(empty.horizontalAlignment, Text.AlignHCenter)
            compare(empty.width, 720)
            // The search does not change the wording.
            focusField()
            keyClick("z")
            compare(empty.text, data.expect)
            const column = part("ControllerPageColumn")
            const toolbar = part("CommandToolbar")
            compare(topIn(empty, column), topIn(toolbar, column) + toolbar.height + 22)
        }

        function test_clear_all_click() {
            show({ controller_enabled: true, controller_has_mappings: true, command_filter: 1 })
            shell.clear()
            const button = loaded("ClearAllAssignmentsButton")
            const label = findChild(button, "label")
            compare(label.text, "Clear All Assignments")
            compare(label.color, Theme.destructive)
            compare(label.font.pixelSize, 15)
            compare(button.width, 720)
            // Centred in the column.
            fuzzyCompare(leftIn(label, button) + label.width / 2, 360, 1)
            mouseClick(button, 10, button.height / 2)
            mouseClick(button, button.width - 10, button.height / 2)
            mouseClick(label, -3, label.height / 2)
            compare(shell.calls.length, 0)
            mouseClick(label)
            compare(calls(), ["controller_clear_all()"])
            // The shell's refresh drops it.
            shell.set("controller_has_mappings", false)
            compare(part("ClearAllAssignmentsButtonLoader").item, null)
            verify(loaded("CommandListEmpty") !== null)
        }

        function test_status_line() {
            const longText = "command sim/operation/pause_toggle not found in the sim; and then some more words "
                       + "so that this line needs more than one line of twelve pixel text at 720 wide <b>x</b>"
            show({ controller_enabled: true, controller_status_text: longText })
            const status = loaded("ControllerStatusText")
            compare(status.text, longText)
            compare(status.textFormat, Text.PlainText)
            compare(status.color, Theme.warning)
            compare(status.font.pixelSize, 12)
            compare(status.width, 720)
            verify(status.lineCount > 1)
            compare(status.height, status.implicitHeight)
            shell.set("controller_enabled", false)
            settle()
            compare(loaded("ControllerStatusText"), status)
            shell.set("controller_status_text", "<b>x</b>")
            compare(status.text, "<b>x</b>")
            compare(status.lineCount, 1)
        }
    }
}
