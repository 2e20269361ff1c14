import QtQuick
import QtTest
import Talvor

TestCase {
    id: testCase
    name: "CamerasSheet"
    when: windowShown

    property var window: null

    // The order of the sheet's writes and the shell's calls, as they happen.
    property var events: []
    Connections {
        target: AppState
        function onCameras_openChanged() { testCase.events.push("cameras_open " + AppState.cameras_open) }
        function onCameras_tabChanged() { testCase.events.push("cameras_tab " + AppState.cameras_tab) }
    }
    Connections {
        target: shell
        function onCallsChanged() {
            if (shell.calls.length > 0)
                testCase.events.push(shell.calls[shell.calls.length - 1].callback)
        }
    }

    function init() {
        failOnWarning(/.*/)
        shell.record_all("shell")
        const component = Qt.createComponent("qrc:/Talvor/AppWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = createTemporaryObject(component, testCase)
        verify(window !== null)
        events = []
    }
    function cleanup() { shell.reset() }

    function part(name) { return findChild(window.contentItem, name) }
    // An item's rectangle relative to the drawer.
    function rect(item) {
        const p = item.mapToItem(part("drawer"), 0, 0)
        return [p.x, p.y, item.width, item.height]
    }
    function tabs() { return ["tab0", "tab1", "tab2"].map(part) }
    function show(w, h) {
        window.width = w
        window.height = h
        window.visible = true
        tryVerify(() => window.visible)
        tryCompare(window.contentItem, "width", w)
        tryCompare(window.contentItem, "height", h)
    }
    function open() {
        AppState.cameras_open = true
        tryCompare(part("camerasSheet"), "x", window.width - 340)
        events = []
    }

    function test_geometry_data() {
        return [
            { tag: "minimum", w: 760, h: 560 },
            { tag: "default", w: 1180, h: 820 },
        ]
    }
    function test_geometry(data) {
        show(data.w, data.h)
        open()
        const drawer = part("drawer")
        const p = drawer.mapToItem(null, 0, 0)
        compare([p.x, p.y, drawer.width, drawer.height], [data.w - 340, 0, 340, data.h])
        verify(drawer.clip)
        const shape = part("drawerShape")
        compare(String(shape.color), "#000000")
        compare(shape.radius, 18)
        const border = part("drawerBorder")
        compare(border.radius, 18)
        compare(border.border.width, 1)
        compare(String(border.border.color), "#1fffffff")
        // Past the right edge, so only the left corners show rounded.
        verify(shape.width >= 340 + 18, shape.width)
        compare(border.width, shape.width)
        const shadow = part("drawerShadow")
        compare(rect(shadow), [0, 0, 340, data.h])
        compare(shadow.radius, 18)
        compare(shadow.blur, 40)
        compare(String(shadow.color), "#cc000000")

        compare(rect(part("header")), [0, 0, 340, 52])
        const title = part("camerasTitle")
        compare(rect(title), [18, 0, title.implicitWidth, 52])
        compare(title.text, "Cameras")
        compare(title.font.pixelSize, 17)
        compare(title.font.weight, Font.DemiBold)
        compare(String(title.color), "#ffffff")
        compare(title.verticalAlignment, Text.AlignVCenter)
        const done = part("camerasDone")
        compare(done.text, "Done")
        compare(rect(done), [340 - 16 - done.implicitWidth, 0, done.implicitWidth, 52])
        compare(done.font.pixelSize, 16)
        compare(done.font.weight, Font.DemiBold)
        compare(String(done.color), "#ee6600")
        compare(rect(part("camerasDoneTouch")), rect(done))
        compare(part("camerasDoneTouch").cursorShape, Qt.PointingHandCursor)

        compare(rect(part("tabRow")), [0, 52, 340, 44])
        const xs = [10, 118, 226]
        tabs().forEach((tab, i) => compare(rect(tab), [xs[i], 61, 104, 26], tab.label))
        compare(tabs().map(t => t.label), ["Custom", "Default", "Quick Views"])
        compare(rect(part("separator")), [0, 96, 340, 1])
        compare(String(part("separator").color), "#14ffffff")
        compare(rect(part("panelLoader")).slice(0, 3), [0, 97, 340])
    }

    function test_tab_follows_the_selector_data() {
        return [
            { tag: "custom", tab: 0, type: "CustomCamerasPanel" },
            { tag: "default", tab: 1, type: "DefaultCamerasPanel" },
            { tag: "quick views", tab: 2, type: "QuickViewsPanel" },
            { tag: "past the last", tab: 3, type: "" },
            { tag: "negative", tab: -1, type: "" },
        ]
    }
    // Hidden or shown alike.
    function test_tab_follows_the_selector(data) {
        AppState.cameras_tab = data.tab
        const item = part("panelLoader").item
        if (data.type === "")
            compare(item, null)
        else
            verify(String(item).startsWith(data.type), String(item))
        tabs().forEach((tab, i) => compare(tab.selected, i === data.tab, tab.label))
    }

    function test_quick_views_then_open() {
        show(1180, 820)
        AppState.cameras_tab = 2
        AppState.cameras_open = true
        tryCompare(part("camerasSheet"), "x", 840)
        verify(part("tab2").selected)
        verify(!part("tab0").selected)
        verify(String(part("panelLoader").item).startsWith("QuickViewsPanel"))
    }

    function test_tab_click_selects() {
        show(1180, 820)
        open()
        mouseClick(part("tab1"))
        compare(events, ["cameras_tab 1"])
        verify(String(part("panelLoader").item).startsWith("DefaultCamerasPanel"))
        mouseClick(part("tab2"))
        verify(String(part("panelLoader").item).startsWith("QuickViewsPanel"))
        mouseClick(part("tab0"))
        compare(events, ["cameras_tab 1", "cameras_tab 2", "cameras_tab 0"])
        compare(AppState.cameras_open, true)
        compare(shell.calls.length, 0)
    }

    function test_close_data() {
        return [
            { tag: "done", by: "done", learning: "", events: ["cameras_open false"] },
            { tag: "done during a learn", by: "done", learning: "camera.seat.3",
              events: ["controller_learn_cancel", "cameras_open false"] },
            { tag: "backdrop", by: "backdrop", learning: "", events: ["cameras_open false"] },
            { tag: "backdrop during a learn", by: "backdrop", learning: "view.quick.1",
              events: ["controller_learn_cancel", "cameras_open false"] },
        ]
    }
    function test_close(data) {
        show(1180, 820)
        AppState.learning_action = data.learning
        open()
        if (data.by === "done")
            mouseClick(part("camerasDoneTouch"))
        else
            mouseClick(window.contentItem, 400, 300)
        compare(events, data.events)
        tryCompare(part("camerasSheet"), "x", 1180)
        compare(part("drawerShadow").parent.visible, false)
        // Closed, a second click reaches nothing of the sheet's.
        mouseClick(window.contentItem, 400, 300)
        compare(events, data.events)
    }

    // A click on the drawer where it shows nothing stays on the drawer.
    function test_click_on_the_drawer_keeps_it_open() {
        show(1180, 820)
        open()
        mouseClick(window.contentItem, 1000, 700)
        mouseClick(window.contentItem, 1100, 30)
        compare(AppState.cameras_open, true)
        compare(events, [])
    }

    function test_notices_data() {
        return [
            { tag: "controller on", learning: "", enabled: true, prompt: false, off: false },
            { tag: "controller off", learning: "", enabled: false, prompt: false, off: true },
            { tag: "learning", learning: "camera.seat.1", enabled: true, prompt: true, off: false },
            { tag: "learning, controller off", learning: "camera.seat.1", enabled: false, prompt: true, off: false },
        ]
    }
    function test_notices(data) {
        AppState.learning_action = data.learning
        AppState.controller_enabled = data.enabled
        for (const tab of [0, 1, 2]) {
            AppState.cameras_tab = tab
            const prompt = part("assignPromptLoader")
            const off = part("controllerOffLoader")
            compare(prompt.item !== null, data.prompt, "prompt on tab " + tab)
            compare(off.item !== null, data.off, "notice on tab " + tab)
            if (data.prompt)
                verify(String(prompt.item).startsWith("AssignButtonPrompt"))
            if (data.off)
                verify(String(off.item).startsWith("ControllerOffNotice"))
            // Under the panel, in that order, each the drawer's width.
            const panel = part("panelLoader")
            compare(prompt.y, panel.y + panel.height)
            compare(off.y, prompt.y + prompt.height)
            compare(prompt.width, 340)
            compare(off.width, 340)
        }
    }

    // Any learn shows the prompt, a Controller page command's too; the
    // notice goes as soon as the controller is switched on.
    function test_notices_follow_their_conditions() {
        show(800, 600)
        open()
        AppState.controller_enabled = false
        const prompt = part("assignPromptLoader")
        const off = part("controllerOffLoader")
        verify(off.item !== null)
        const text = findChild(off.item, "text")
        compare(rect(text).slice(0, 3), [18, off.y + 10, 304])
        AppState.learning_action = "tracker.recenter"
        verify(prompt.item !== null)
        compare(off.item, null)
        compare(rect(findChild(prompt.item, "text")).slice(0, 3), [18, prompt.y + 10, 304])
        AppState.learning_action = ""
        compare(prompt.item, null)
        verify(off.item !== null)
        AppState.controller_enabled = true
        compare(off.item, null)
        compare(off.height, 0)
        compare(shell.calls.length, 0)
    }

    // Panels and notices take the height they ask for at the drawer's width.
    function test_panel_height_is_its_own() {
        AppState.controller_enabled = false
        AppState.cameras_tab = 2
        const panel = part("panelLoader")
        panel.item.implicitHeight = 300
        compare(panel.height, 300)
        compare(panel.item.width, 340)
        compare(part("controllerOffLoader").y, 97 + 300)
        part("controllerOffLoader").item.implicitHeight = 60
        compare(part("controllerOffLoader").height, 60)
        // No panel: the notice moves up under the separator.
        AppState.cameras_tab = 3
        compare(panel.height, 0)
        compare(part("controllerOffLoader").y, 97)
    }

    function test_shadow_only_while_in() {
        show(1180, 820)
        const holder = part("drawerShadow").parent
        compare(holder.visible, false)
        AppState.cameras_open = true
        compare(holder.visible, true)
        tryCompare(part("camerasSheet"), "x", 840)
        // Cut to the sheet's height, reaching 48 px left of the drawer.
        const p = holder.mapToItem(null, 0, 0)
        compare([p.x, p.y, holder.width, holder.height], [840 - 48, 0, 388, 820])
        verify(holder.clip)
    }
}
