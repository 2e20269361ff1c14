import QtQuick
import QtTest
import Talvor

// The command search field in the whole window: its keys stay in the field,
// and a press elsewhere hands them back to the window.
TestCase {
    id: testCase
    name: "CommandToolbarWindow"
    when: windowShown

    property var window: null

    function init() {
        failOnWarning(/.*/)
        shell.record_all("shell")
        AppState.controller_enabled = true
        AppState.settings_page = 1
        AppState.settings_open = true
        const component = Qt.createComponent("qrc:/Talvor/AppWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = createTemporaryObject(component, testCase)
        verify(window !== null)
        window.visible = true
        tryVerify(() => window.visible)
        window.requestActivate()
        tryVerify(() => window.active)
        tryVerify(() => part("CommandSearchInput") !== null)
        // The sheet slides in before it is clicked.
        tryVerify(() => {
            const input = part("CommandSearchInput")
            const at = input.mapToItem(window.contentItem, 0, 0)
            return at.x > 220 && at.x + input.width <= window.width
        })
        waitForRendering(window.contentItem)
    }
    function cleanup() { shell.reset() }

    function part(name) { return findChild(window.contentItem, name) }
    function callbacks() { return shell.calls.map(c => c.callback) }
    function edits() {
        return shell.calls.filter(c => c.callback === "command_search_edited").map(c => c.args[0])
    }

    function test_field_keys_fire_no_window_shortcut() {
        const input = part("CommandSearchInput")
        compare(part("keyHandler").activeFocus, false)
        mouseClick(input)
        tryCompare(input, "activeFocus", true)
        compare(part("CommandSearchBox").border.color, Theme.accent)
        shell.clear()
        keyClick("p")
        keyClick(Qt.Key_Space)
        keyClick("0")
        keyClick(Qt.Key_Return)
        compare(input.text, "p 0")
        compare(callbacks(), ["command_search_edited", "command_search_edited", "command_search_edited"])
        compare(edits(), ["p", "p ", "p 0"])
        compare(AppState.settings_open, true)

        // A click elsewhere takes the focus back to the window's keys and
        // acts there too: the filter tab switches.
        mouseClick(part("CommandFilterTab2"))
        compare(AppState.command_filter, 2)
        tryCompare(part("keyHandler"), "activeFocus", true)
        compare(part("CommandSearchBox").border.color, Theme.searchBoxBorder)
        shell.clear()
        keyClick("0")
        compare(callbacks(), ["intervention_reset"])
    }
}
