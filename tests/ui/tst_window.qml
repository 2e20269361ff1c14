import QtQuick
import QtTest
import Talvor

TestCase {
    id: testCase
    name: "AppWindow"
    when: windowShown

    property var window: null

    Component {
        id: probeText
        Text { text: "Talvor" }
    }
    Image {
        id: icon
        source: "qrc:/Talvor/icons/talvor.png"
    }

    function init() {
        failOnWarning(/.*/)
        shell.record_all("shell")
        const component = Qt.createComponent("qrc:/Talvor/AppWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = createTemporaryObject(component, testCase)
        verify(window !== null)
    }
    function cleanup() { shell.reset() }

    function part(name) { return findChild(window.contentItem, name) }
    function overlayLoaders() {
        return ["appMenuLoader", "helpSheetLoader", "xcameraNoticeLoader",
                "cameraPickerSheetLoader", "updateSheetLoader"].map(part)
    }
    // Where an item's top-left corner lies in the window.
    function windowPos(item) { return item.mapToItem(null, 0, 0) }
    function show() {
        window.visible = true
        tryVerify(() => window.visible)
        waitForRendering(window.contentItem)
    }
    // The layout follows a resize of a shown window.
    function resize(w, h) {
        show()
        window.width = w
        window.height = h
        tryCompare(window.contentItem, "width", w)
        tryCompare(window.contentItem, "height", h)
    }

    function test_opens_at_its_size_on_black() {
        compare(window.title, "Talvor")
        compare(window.width, 1180)
        compare(window.height, 820)
        compare(window.minimumWidth, 760)
        compare(window.minimumHeight, 560)
        compare(String(window.color), "#000000")
        compare(window.visible, false)
        compare(window.default_font_family, "Inter")
        const text = createTemporaryObject(probeText, window.contentItem)
        compare(text.font.family, "Inter")
        compare(String(part("settingsSheet").color), "#000000")
        compare(String(part("backdrop").color), "#000000")
    }

    function test_icon_is_256_square() {
        tryCompare(icon, "status", Image.Ready)
        compare(icon.sourceSize.width, 256)
        compare(icon.sourceSize.height, 256)
    }

    function test_derived_sizes_data() {
        return [
            { tag: "760 head tracking", w: 760, h: 560, page: 0, column: 540, area: 508 },
            { tag: "760 controller", w: 760, h: 560, page: 1, column: 540, area: 560 },
            { tag: "1180 head tracking", w: 1180, h: 820, page: 0, column: 760, area: 768 },
            { tag: "1180 camera", w: 1180, h: 820, page: 2, column: 760, area: 820 },
            { tag: "2000 connection", w: 2000, h: 900, page: 3, column: 760, area: 900 },
        ]
    }
    function test_derived_sizes(data) {
        resize(data.w, data.h)
        AppState.settings_page = data.page
        compare(window.content_height, data.h)
        compare(window.sheet_width, 340)
        compare(window.tile_width, 147)
        fuzzyCompare(window.key_width, 284 / 3, 1e-9)
        compare(window.settings_column_width, data.column)
        compare(window.page_area_height, data.area)
        compare(window.cameras_shown, false)
    }

    // At the minimum size every part keeps the sizes the window derives.
    function test_layout_at_minimum_size() {
        resize(760, 560)
        AppState.help_visible = true
        AppState.update_sheet_visible = true
        const full = ["contentArea", "homeView", "settingsSheet", "backdrop", "keyHandler"]
        for (const name of full) {
            compare(part(name).width, 760, name)
            compare(part(name).height, 560, name)
            compare(windowPos(part(name)).y, 0, name)
        }
        compare(part("settingsSheet").x, -760)
        compare(part("camerasSheet").width, 340)
        compare(part("camerasSheet").height, 560)
        compare(part("camerasSheet").x, 760)
        for (const loader of overlayLoaders()) {
            compare(loader.width, 760, loader.objectName)
            compare(loader.height, 560, loader.objectName)
        }
        compare(part("helpSheetLoader").item.width, 760)
        compare(part("updateSheetLoader").item.height, 560)

        AppState.settings_open = true
        AppState.cameras_open = true
        tryCompare(part("settingsSheet"), "x", 0)
        tryCompare(part("camerasSheet"), "x", 420)
    }

    // A resize moves a sheet at once to its place for the new width: a closed
    // drawer never shows while the window grows.
    function test_resize_keeps_sheets_in_place() {
        resize(760, 560)
        const drawer = part("camerasSheet")
        window.width = 1180
        tryCompare(window.contentItem, "width", 1180)
        compare(drawer.x, 1180)
        compare(part("settingsSheet").x, -1180)
        AppState.cameras_open = true
        AppState.settings_open = true
        tryCompare(drawer, "x", 840)
        tryCompare(part("settingsSheet"), "x", 0)
        window.width = 900
        tryCompare(window.contentItem, "width", 900)
        compare(drawer.x, 560)
        compare(part("settingsSheet").width, 900)
    }

    function test_no_menu_bar_unless_platform_windows() {
        verify(!window.menuBar.visible)
        compare(windowPos(part("contentArea")).y, 0)
        compare(window.content_height, 820)

        AppState.platform_windows = true
        verify(window.menuBar.visible)
        const bar = window.menuBar.height
        verify(bar > 0, "menu bar height " + bar)
        compare(windowPos(window.menuBar).x, 0)
        compare(windowPos(window.menuBar).y, 0)
        compare(window.menuBar.width, 1180)
        compare(windowPos(part("contentArea")).y, bar)
        compare(window.content_height, 820 - bar)
        compare(window.page_area_height, 820 - bar - 52)

        AppState.menu_open = true
        AppState.update_sheet_visible = true
        for (const name of ["homeView", "settingsSheet", "backdrop", "camerasSheet",
                            "appMenuLoader", "updateSheetLoader", "keyHandler"]) {
            compare(windowPos(part(name)).y, bar, name)
            compare(part(name).height, 820 - bar, name)
        }
        compare(windowPos(part("updateSheetLoader").item).y, bar)

        AppState.platform_windows = false
        compare(windowPos(part("contentArea")).y, 0)
        compare(window.content_height, 820)
    }

    function test_overlays_follow_their_flags_in_a_fixed_stack_data() {
        return [
            { tag: "in table order", order: [0, 1, 2, 3, 4] },
            { tag: "reversed", order: [4, 3, 2, 1, 0] },
            { tag: "mixed", order: [2, 4, 0, 3, 1] },
        ]
    }
    function test_overlays_follow_their_flags_in_a_fixed_stack(data) {
        const flags = ["menu_open", "help_visible", "xcamera_hint_visible",
                       "camera_picker_visible", "update_sheet_visible"]
        const names = ["AppMenu", "HelpSheet", "XCameraNotice", "CameraPickerSheet", "UpdateSheet"]
        const loaders = overlayLoaders()
        for (const loader of loaders)
            compare(loader.item, null, loader.objectName)
        for (const i of data.order) {
            AppState[flags[i]] = true
            verify(loaders[i].item !== null, names[i])
            verify(String(loaders[i].item).startsWith(names[i]), String(loaders[i].item))
        }

        // Stacked by their place among the content area's children, bottom
        // to top, none raised by z.
        const children = []
        for (let i = 0; i < part("contentArea").children.length; ++i)
            children.push(part("contentArea").children[i])
        compare(children.map(c => c.objectName),
                ["homeView", "settingsSheet", "backdrop", "camerasSheet",
                 "appMenuLoader", "helpSheetLoader", "xcameraNoticeLoader",
                 "cameraPickerSheetLoader", "updateSheetLoader", "keyHandler"])
        for (const child of children)
            compare(child.z, 0, child.objectName)
        for (const loader of loaders)
            compare(loader.item.parent, loader)

        // Each goes with its own flag, the others stay.
        for (const i of data.order) {
            AppState[flags[i]] = false
            compare(loaders[i].item, null, names[i])
            for (const j of data.order.slice(data.order.indexOf(i) + 1))
                verify(loaders[j].item !== null, names[j])
        }
    }

    function test_cameras_sheet_hidden_while_xcamera_detected() {
        show()
        const sheet = part("camerasSheet")
        const backdrop = part("backdrop")
        AppState.xcamera_detected = true
        AppState.cameras_open = true
        wait(400)  // longer than both animations: nothing may have started
        compare(window.cameras_shown, false)
        compare(sheet.x, 1180)
        compare(backdrop.opacity, 0)
        compare(part("backdropTouch").enabled, false)
        mouseClick(window.contentItem, 200, 300)
        compare(AppState.cameras_open, true)
        compare(shell.calls.length, 0)

        // V-Ereduv goes away: the sheet slides in without another click.
        AppState.xcamera_detected = false
        compare(window.cameras_shown, true)
        verify(sheet.x > 840, "slides rather than jumps: x " + sheet.x)
        tryCompare(sheet, "x", 840)
        tryCompare(backdrop, "opacity", 0.35)
        compare(part("backdropTouch").enabled, true)

        // And out again when V-Ereduv comes back.
        AppState.xcamera_detected = true
        compare(part("backdropTouch").enabled, false)
        tryCompare(sheet, "x", 1180)
        tryCompare(backdrop, "opacity", 0)
    }

    function test_backdrop_click_closes_the_cameras_sheet_data() {
        return [
            { tag: "no learn", learning: "", calls: [] },
            { tag: "during a learn", learning: "camera.seat.2", calls: ["controller_learn_cancel"] },
        ]
    }
    function test_backdrop_click_closes_the_cameras_sheet(data) {
        AppState.settings_open = true
        AppState.cameras_open = true
        AppState.learning_action = data.learning
        show()
        compare(part("backdropTouch").enabled, true)
        compare(part("keyHandler").focus, false)
        // Over the settings sheet, left of the drawer: the first click acts.
        mouseClick(window.contentItem, 300, 400)
        verify(part("keyHandler").focus)
        compare(shell.calls.map(c => c.callback), data.calls)
        compare(AppState.cameras_open, false)
        compare(AppState.settings_open, true)
        compare(part("backdropTouch").enabled, false)
        tryCompare(part("camerasSheet"), "x", 1180)
        // A second click reaches nothing of the sheet's.
        mouseClick(window.contentItem, 300, 400)
        compare(shell.calls.length, data.calls.length)
    }

    function test_settings_sheet_slides_once_shown() {
        const sheet = part("settingsSheet")
        // Before the window shows, a flag takes effect at once.
        AppState.settings_open = true
        compare(sheet.x, 0)
        AppState.settings_open = false
        compare(sheet.x, -1180)

        show()
        AppState.settings_open = true
        verify(sheet.x < 0, "slides rather than jumps: x " + sheet.x)
        tryCompare(sheet, "x", 0)
        AppState.settings_open = false
        tryCompare(sheet, "x", -1180)

        // Closed, it follows the window's width.
        window.width = 900
        tryCompare(window.contentItem, "width", 900)
        compare(sheet.x, -900)
    }
}
