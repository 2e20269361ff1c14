import QtQuick
import QtQuick.Controls
import QtTest
import Talvor

// The window menu: its tree, the titles and enabled states that follow
// AppState, what each entry does and the web pages it opens.
TestCase {
    id: testCase
    name: "WindowMenu"
    when: windowShown

    property var window: null
    property var bar: null

    function init() {
        failOnWarning(/.*/)
        shell.record_all("shell")
        const component = Qt.createComponent("qrc:/Talvor/AppWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = createTemporaryObject(component, testCase)
        verify(window !== null)
        bar = window.menuBar
        AppState.platform_windows = true
    }
    function cleanup() { shell.reset() }

    function entry(menu, index) { return bar.menuAt(menu).itemAt(index) }
    // Each menu as [title, enabled, entries]; an entry is "---" for a
    // separator, else [shown text, shortcut, enabled].
    function dump() {
        const menus = []
        for (let m = 0; m < bar.count; ++m) {
            const menu = bar.menuAt(m)
            const entries = []
            for (let i = 0; i < menu.count; ++i) {
                const action = menu.actionAt(i)
                if (action === null) {
                    verify(String(menu.itemAt(i)).startsWith("MenuSeparator"), String(menu.itemAt(i)))
                    entries.push("---")
                } else {
                    compare(menu.itemAt(i).action, action)
                    entries.push([menu.itemAt(i).text, action.keys || "", menu.itemAt(i).enabled])
                }
            }
            menus.push([menu.title, menu.enabled, entries])
        }
        return menus
    }
    function table(first, cameras) {
        return [
            ["Tracking", true, [[first, "", true], ["Recenter", "", true], ["Rebase", "", true],
                                ["Toggle Glance", "", true], "---", ["Stop", "", true]]],
            ["View", true, [["Settings\u2026", "Ctrl+,", true], ["Presets", "", true], "---",
                            ["Custom Cameras", "Ctrl+Alt+1", cameras],
                            ["Default Cameras", "Ctrl+Alt+2", cameras],
                            ["Quick Views", "Ctrl+Alt+3", cameras]]],
            ["Help", true, [["Talvor Help", "", true], ["Check for Updates\u2026", "", true], "---",
                            ["Website", "", true], ["Support", "", true],
                            ["Privacy Policy", "", true], ["Terms of Use", "", true]]],
        ]
    }

    function test_tree_follows_the_state() {
        compare(dump(), table("Start", true))
        AppState.tracking_running = true
        compare(dump(), table("Pause", true))
        AppState.xcamera_detected = true
        compare(dump(), table("Pause", false))
        AppState.tracking_running = false
        AppState.xcamera_detected = false
        compare(dump(), table("Start", true))
        // The three dots are one character.
        compare(entry(1, 0).text.length, 9)
        compare(entry(2, 1).text.length, 18)
    }

    // The shortcuts are live only while the menu is offered and no shortcut
    // row captures keys.
    function test_shortcuts_switch_with_the_menu_and_the_capture_data() {
        return [
            { tag: "offered", windows: true, slot: -1, on: true },
            { tag: "capturing", windows: true, slot: 0, on: false },
            { tag: "no menu", windows: false, slot: -1, on: false },
        ]
    }
    function test_shortcuts_switch_with_the_menu_and_the_capture(data) {
        AppState.platform_windows = data.windows
        AppState.shortcut_capture_slot = data.slot
        compare(bar.visible, data.windows)
        const keyed = [[1, 0, "Ctrl+,"], [1, 3, "Ctrl+Alt+1"], [1, 4, "Ctrl+Alt+2"], [1, 5, "Ctrl+Alt+3"]]
        for (const [m, i, keys] of keyed)
            compare(String(bar.menuAt(m).actionAt(i).shortcut), data.on ? keys : "", keys)
        const shift = findChild(bar, "settingsShiftShortcut")
        compare(shift.sequence, "Ctrl+<")
        compare(shift.enabled, data.on)
        for (let m = 0; m < bar.count; ++m) {
            for (let i = 0; i < bar.menuAt(m).count; ++i) {
                const action = bar.menuAt(m).actionAt(i)
                if (action !== null && !action.keys)
                    verify(!action.shortcut, action.text + ": " + action.shortcut)
            }
        }
    }

    function test_entries_act_data() {
        return [
            { tag: "Start", menu: 0, index: 0, calls: [["start_pause_toggle", []]] },
            { tag: "Recenter", menu: 0, index: 1, calls: [["tracking_recenter", []]] },
            { tag: "Rebase", menu: 0, index: 2, calls: [["tracking_rebase", []]] },
            { tag: "Toggle Glance", menu: 0, index: 3, calls: [["glance_toggle", []]] },
            { tag: "Stop", menu: 0, index: 5, calls: [["tracking_stop", []]] },
            { tag: "Settings", menu: 1, index: 0, sets: { settings_open: true } },
            { tag: "Presets", menu: 1, index: 1, sets: { menu_open: true } },
            { tag: "Custom Cameras", menu: 1, index: 3, tab: 2, sets: { cameras_tab: 0, cameras_open: true } },
            { tag: "Default Cameras", menu: 1, index: 4, sets: { cameras_tab: 1, cameras_open: true } },
            { tag: "Quick Views", menu: 1, index: 5, sets: { cameras_tab: 2, cameras_open: true } },
            { tag: "Talvor Help", menu: 2, index: 0, sets: { help_visible: true } },
            { tag: "Check for Updates", menu: 2, index: 1, calls: [["update_check", []]] },
            { tag: "Website", menu: 2, index: 3, calls: [["open_link", [WebLinks.site_address]]] },
            { tag: "Support", menu: 2, index: 4,
              calls: [["open_link", [WebLinks.site_address + "/support"]]] },
            { tag: "Privacy Policy", menu: 2, index: 5,
              calls: [["open_link", [WebLinks.site_address + "/privacy"]]] },
            { tag: "Terms of Use", menu: 2, index: 6,
              calls: [["open_link", [WebLinks.site_address + "/terms"]]] },
        ]
    }
    function test_entries_act(data) {
        if (data.tab !== undefined)
            AppState.cameras_tab = data.tab
        // The tab is set before the sheet opens, so it opens on that tab.
        let tabWhenOpened = -1
        const watch = () => { tabWhenOpened = AppState.cameras_tab }
        AppState.cameras_openChanged.connect(watch)
        entry(data.menu, data.index).action.trigger()
        AppState.cameras_openChanged.disconnect(watch)
        compare(shell.calls.map(c => [c.callback, c.args]), data.calls || [])
        const sets = data.sets || {}
        for (const name in sets)
            compare(AppState[name], sets[name], name)
        if (sets.cameras_open)
            compare(tabWhenOpened, sets.cameras_tab)
        // Nothing else changed.
        for (const name of ["settings_open", "menu_open", "cameras_open", "help_visible"]) {
            if (!(name in sets))
                compare(AppState[name], false, name)
        }
    }

    // Again on an open sheet or menu: it stays open; a camera entry only
    // switches the tab.
    function test_entries_on_what_is_already_open() {
        AppState.settings_open = true
        AppState.menu_open = true
        AppState.cameras_open = true
        AppState.cameras_tab = 2
        entry(1, 0).action.trigger()
        entry(1, 1).action.trigger()
        entry(1, 3).action.trigger()
        compare(AppState.settings_open, true)
        compare(AppState.menu_open, true)
        compare(AppState.cameras_open, true)
        compare(AppState.cameras_tab, 0)
        compare(shell.calls.length, 0)
    }

    function test_camera_entries_off_while_xcamera_detected() {
        AppState.xcamera_detected = true
        for (const i of [3, 4, 5]) {
            compare(entry(1, i).enabled, false)
            entry(1, i).action.trigger()
        }
        compare(AppState.cameras_open, false)
        compare(AppState.cameras_tab, 0)
    }

    function test_site_address_is_scheme_and_host() {
        verify(/^https:\/\/[^\/?#\s]+$/.test(WebLinks.site_address), WebLinks.site_address)
        verify(/^https:\/\/\S+$/.test(WebLinks.community_invite_address), WebLinks.community_invite_address)
    }

    // Through the drawn bar, as a user picks an entry.
    function test_pick_an_entry_with_the_pointer() {
        window.visible = true
        tryVerify(() => window.visible)
        waitForRendering(window.contentItem)
        const help = bar.itemAt(2)
        compare(help.text, "Help")
        mouseClick(help)
        const menu = bar.menuAt(2)
        tryCompare(menu, "opened", true)
        const support = menu.itemAt(4)
        compare(support.text, "Support")
        mouseClick(support)
        compare(shell.calls.map(c => [c.callback, c.args]),
                [["open_link", [WebLinks.site_address + "/support"]]])
        tryCompare(menu, "visible", false)
        // The menu lies outside the content area: the key handler took nothing.
        compare(findChild(window.contentItem, "keyHandler").focus, false)
    }
}
