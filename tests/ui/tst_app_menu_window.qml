import QtQuick
import QtTest
import Talvor

// The application menu as the window hosts it: created at each opening,
// placed over the content area, gone once an entry is chosen.
TestCase {
    id: testCase
    name: "AppMenuInWindow"
    when: windowShown

    property var window: null

    function init() {
        failOnWarning(/.*/)
        shell.record_all("shell")
        const component = Qt.createComponent("qrc:/Talvor/AppWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = createTemporaryObject(component, testCase)
        verify(window !== null)
        window.visible = true
        tryVerify(() => window.visible)
    }
    function cleanup() { shell.reset() }

    function part(name) { return findChild(window.contentItem, name) }
    function menu() { return part("appMenuLoader").item }
    function windowPos(item) { return item.mapToItem(null, 0, 0) }
    // Opens the menu and waits until its rows are placed.
    function open() {
        AppState.menu_open = true
        verify(menu() !== null)
        tryCompare(findChild(menu(), "panel"), "height",
                   301 + (AppState.custom_presets.count > 0 ? 22 + 40 * AppState.custom_presets.count : 0))
        waitForRendering(window.contentItem)
    }
    function click(item) {
        const p = windowPos(item)
        mouseClick(window.contentItem, p.x + item.width / 2, p.y + item.height / 2)
    }

    function test_panel_sits_in_the_content_area_data() {
        return [
            { tag: "no menu bar", bar: false },
            { tag: "drawn menu bar", bar: true },
        ]
    }
    function test_panel_sits_in_the_content_area(data) {
        AppState.platform_windows = data.bar
        open()
        const top = data.bar ? window.menuBar.height : 0
        if (data.bar)
            verify(top > 0)
        compare(windowPos(menu()), Qt.point(0, top))
        tryCompare(menu(), "width", window.width)
        compare(menu().height, window.height - top)
        compare(windowPos(findChild(menu(), "panel")), Qt.point(20, top + 62))
    }

    function test_each_opening_starts_afresh() {
        open()
        const first = menu()
        AppState.menu_open = false
        compare(menu(), null)
        shell.set("custom_presets", [{ name: "Cruise", custom: true }])
        open()
        verify(menu() !== first)
        compare(findChild(menu(), "customRows").count, 1)
    }

    function test_custom_row_selects_then_closes() {
        shell.set("custom_presets", ["Cruise", "Taxi", "Aero"].map(n => ({ name: n, custom: true })))
        open()
        click(findChild(menu(), "customRows").itemAt(2))
        compare(shell.calls.length, 1)
        compare(shell.calls[0].callback, "custom_preset_select")
        compare(shell.calls[0].args, [2])
        compare(AppState.menu_open, false)
        compare(menu(), null)
    }

    function test_settings_opens_the_sheet_on_its_page() {
        AppState.settings_page = 2
        open()
        click(findChild(menu(), "settingsRow"))
        compare(AppState.menu_open, false)
        compare(menu(), null)
        compare(AppState.settings_open, true)
        compare(AppState.settings_page, 2)
        compare(shell.calls.length, 0)
        tryCompare(part("settingsSheet"), "x", 0)
    }

    function test_escape_leaves_it_open() {
        // A press on an empty spot gives the key handler the focus.
        mouseClick(window.contentItem, 5, 5)
        verify(part("keyHandler").focus)
        open()
        window.requestActivate()
        tryVerify(() => window.active)
        tryCompare(part("keyHandler"), "activeFocus", true)
        keyClick(Qt.Key_Escape)
        compare(AppState.menu_open, true)
        verify(menu() !== null)
    }
}
