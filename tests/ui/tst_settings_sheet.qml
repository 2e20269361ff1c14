import QtQuick
import QtTest
import QtQuick.Layouts
import Talvor

TestCase {
    id: testCase
    name: "SettingsSheet"
    when: windowShown

    property var window: null

    // The order in which the sheet writes AppState.
    property var writes: []
    Connections {
        target: AppState
        function onSettings_pageChanged() { testCase.writes.push("settings_page " + AppState.settings_page) }
        function onPresets_openChanged() { testCase.writes.push("presets_open " + AppState.presets_open) }
        function onSettings_openChanged() { testCase.writes.push("settings_open " + AppState.settings_open) }
    }

    function init() {
        failOnWarning(/.*/)
        shell.record_all("shell")
        const component = Qt.createComponent("qrc:/Talvor/AppWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = createTemporaryObject(component, testCase)
        verify(window !== null)
        writes = []
    }
    function cleanup() { shell.reset() }

    function part(name) { return findChild(window.contentItem, name) }
    // An item's rectangle in the window.
    function rect(item) {
        const p = item.mapToItem(null, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }
    function show(w, h) {
        window.width = w
        window.height = h
        window.visible = true
        tryVerify(() => window.visible)
        tryCompare(window.contentItem, "width", w)
        tryCompare(window.contentItem, "height", h)
        AppState.settings_open = true
        tryCompare(part("settingsSheet"), "x", 0)
        // The sidebar places its cells when next polished.
        tryVerify(() => !isPolishScheduled(part("sidebarLayout")))
    }
    function page() { return part("pageArea").item }
    function tabs() {
        return ["headTrackingTab", "controllerTab", "cameraTab", "connectionTab"].map(part)
    }

    function test_sidebar_data() {
        return [
            { tag: "minimum", w: 760, h: 560 },
            { tag: "default", w: 1180, h: 820 },
            { tag: "tall", w: 2000, h: 1200 },
        ]
    }
    function test_sidebar(data) {
        show(data.w, data.h)
        const content = part("settingsSheetContent")
        compare(rect(content), [0, 0, data.w, data.h])
        compare(String(content.color), "#000000")
        compare(rect(part("sidebar")), [0, 0, 220, data.h])
        compare(String(part("sidebar").color), "#cc1c1c1e")
        compare(rect(part("sidebarDivider")), [219, 0, 1, data.h])
        compare(String(part("sidebarDivider").color), "#1fffffff")

        const title = part("settingsTitle")
        compare(rect(title), [14, 14, 192, 44])
        compare(title.text, "Settings")
        compare(title.font.pixelSize, 20)
        compare(title.font.weight, Font.Bold)
        compare(title.font.family, "Inter")
        compare(String(title.color), "#ffffff")
        compare(title.verticalAlignment, Text.AlignVCenter)
        compare(title.horizontalAlignment, Text.AlignLeft)

        const ys = [62, 106, 150, 194]
        const texts = ["Head Tracking", "Controller", "Camera", "Connection"]
        tabs().forEach((tab, i) => {
            compare(rect(tab), [14, ys[i], 192, 40], texts[i])
            compare(tab.text, texts[i])
        })
        compare(String(part("cameraTab").icon), "qrc:/Talvor/icons/camera.svg")
        compare(String(part("connectionTab").icon), "qrc:/Talvor/icons/signal.svg")

        // "Done" keeps its height and its 14 px margin at the foot.
        const done = part("doneButton")
        compare(rect(done), [14, data.h - 46, 192, 32])
        compare(done.text, "Done")
        compare(done.primary, true)
    }

    // The column: never wider than 760, centred right of the sidebar.
    function test_column_data() {
        return [
            { tag: "760", w: 760, x: 0, width: 540 },
            { tag: "1180", w: 1180, x: 100, width: 760 },
            { tag: "2000", w: 2000, x: 510, width: 760 },
        ]
    }
    function test_column(data) {
        show(data.w, 700)
        AppState.settings_page = 0
        compare(rect(part("column")), [220 + data.x, 0, data.width, 700])
        compare(rect(part("pageArea")), [220 + data.x, 0, data.width, 648])
        compare(rect(page()), [220 + data.x, 0, data.width, 648])
        verify(part("pageArea").clip)
        const bar = part("controlBarLoader").item
        compare(rect(bar), [220 + data.x, 648, data.width, 52])

        AppState.settings_page = 1
        compare(part("controlBarLoader").item, null)
        compare(rect(page()), [220 + data.x, 0, data.width, 700])
    }

    function test_one_page_per_selector_data() {
        return [
            { tag: "head tracking", page: 0, type: "HeadTrackingPage", tab: 0, bar: true },
            { tag: "controller", page: 1, type: "ControllerPage", tab: 1, bar: false },
            { tag: "camera", page: 2, type: "CameraPage", tab: 2, bar: false },
            { tag: "connection", page: 3, type: "ConnectionPage", tab: 3, bar: false },
            { tag: "past the last", page: 4, type: "", tab: -1, bar: false },
            { tag: "negative", page: -1, type: "", tab: -1, bar: false },
        ]
    }
    function test_one_page_per_selector(data) {
        AppState.settings_page = data.page
        if (data.type === "") {
            compare(page(), null)
        } else {
            verify(String(page()).startsWith(data.type), String(page()))
            compare(page().parent, part("pageArea"))
        }
        compare(part("controlBarLoader").item !== null, data.bar)
        if (data.bar)
            verify(String(part("controlBarLoader").item).startsWith("ControlBar"))
        tabs().forEach((tab, i) => compare(tab.selected, i === data.tab, tab.text))
    }

    // A page is built when selected, closed sheet or not, and lives until
    // another is selected: sliding out and in keeps it.
    function test_page_lives_until_another_is_selected() {
        AppState.settings_page = 2
        const camera = page()
        verify(camera !== null)
        show(1180, 820)
        compare(page(), camera)
        mouseClick(part("doneButton"))
        tryCompare(part("settingsSheet"), "x", -1180)
        AppState.settings_open = true
        tryCompare(part("settingsSheet"), "x", 0)
        compare(page(), camera)
        compare(AppState.settings_page, 2)
        AppState.settings_page = 3
        verify(page() !== camera)
    }

    function test_tab_click_selects_then_closes_presets_data() {
        return [
            { tag: "camera", tab: "cameraTab", page: 2 },
            { tag: "connection", tab: "connectionTab", page: 3 },
            { tag: "head tracking", tab: "headTrackingTab", page: 0 },
            { tag: "controller", tab: "controllerTab", page: 1 },
        ]
    }
    function test_tab_click_selects_then_closes_presets(data) {
        show(1180, 820)
        AppState.settings_page = data.page === 0 ? 1 : 0
        AppState.presets_open = true
        writes = []
        mouseClick(part(data.tab))
        compare(writes, ["settings_page " + data.page, "presets_open false"])
        verify(part(data.tab).selected)
        verify(String(page()).length > 0)
        compare(part("presetsPanelLoader").item, null)
        // A Controller page's toolbar tells the shell its field starts empty.
        compare(shell.calls.filter(c => c.callback !== "command_search_edited").length, 0)
    }

    function test_done_closes_then_closes_presets() {
        show(1180, 820)
        AppState.settings_page = 0
        AppState.presets_open = true
        writes = []
        mouseClick(part("doneButton"))
        compare(writes, ["settings_open false", "presets_open false"])
        tryCompare(part("settingsSheet"), "x", -1180)
        compare(shell.calls.length, 0)
        // Reopened on the page it showed.
        AppState.settings_open = true
        compare(AppState.settings_page, 0)
        verify(String(page()).startsWith("HeadTrackingPage"))
    }

    // Over the whole column, above the page and the bar, on the Head
    // Tracking page only.
    function test_presets_panel() {
        show(1180, 820)
        AppState.settings_page = 0
        const loader = part("presetsPanelLoader")
        compare(loader.item, null)
        AppState.presets_open = true
        verify(String(loader.item).startsWith("PresetsPanel"))
        compare(rect(loader.item), [320, 0, 760, 820])
        const column = part("column")
        const order = []
        for (let i = 0; i < column.children.length; ++i)
            order.push(column.children[i].objectName)
        compare(order, ["pageArea", "controlBarLoader", "presetsPanelLoader"])

        AppState.settings_page = 2
        compare(loader.item, null)
        compare(AppState.presets_open, true)
        AppState.settings_page = 0
        verify(loader.item !== null)
    }

    // With the bar, the page area is 52 shorter; the window hands the same
    // height down.
    function test_bar_comes_and_goes_with_the_page() {
        show(1180, 820)
        AppState.settings_page = 1
        compare(part("pageArea").height, 820)
        compare(window.page_area_height, 820)
        AppState.settings_page = 0
        compare(part("pageArea").height, 768)
        compare(window.page_area_height, 768)
        verify(part("controlBarLoader").item !== null)
        compare(part("controlBarLoader").y, 768)
    }
}
