import QtQuick
import QtTest
import Talvor

// The camera picker as the window hosts it: over the content area, below a
// drawn menu bar, and left open by the window's keys.
TestCase {
    id: testCase
    name: "CameraPickerInWindow"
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
        window.requestActivate()
        tryVerify(() => window.active)
    }
    function cleanup() { shell.reset() }

    function part(name) { return findChild(window.contentItem, name) }
    function picker() { return part("cameraPickerSheetLoader").item }

    function test_fills_the_content_area_data() {
        return [
            { tag: "no menu bar", w: 1180, h: 820, bar: false },
            { tag: "drawn menu bar", w: 760, h: 560, bar: true },
        ]
    }
    function test_fills_the_content_area(data) {
        window.width = data.w
        window.height = data.h
        AppState.platform_windows = data.bar
        shell.set("camera_names", ["Desk Cam", "Laptop Camera"])
        AppState.camera_picker_visible = true
        verify(picker() !== null)
        const top = data.bar ? window.menuBar.height : 0
        tryCompare(picker(), "width", data.w)
        compare(picker().height, data.h - top)
        const inner = findChild(picker(), "CameraPicker")
        compare([inner.x, inner.y, inner.width, inner.height], [0, 0, data.w, data.h - top])
        compare(picker().mapToItem(null, 0, 0).y, top)
        AppState.camera_picker_visible = false
        compare(picker(), null)
    }

    function test_escape_leaves_it_open() {
        shell.set("camera_names", ["Desk Cam", "Laptop Camera"])
        AppState.camera_picker_visible = true
        AppState.settings_open = true
        const sheet = picker()
        verify(sheet !== null)
        // A press on the picker's backdrop gives the key handler the focus.
        mouseClick(window.contentItem, 600, 400)
        tryCompare(part("keyHandler"), "activeFocus", true)
        keyClick(Qt.Key_Escape)
        // The window's own keys still work: Escape closed the settings sheet.
        tryVerify(() => !AppState.settings_open)
        keyClick(Qt.Key_Escape)
        verify(AppState.camera_picker_visible)
        compare(picker(), sheet)
        compare(shell.calls.length, 0)
    }
}
