import QtQuick
import QtTest
import Talvor

// The window's key handler in the window: how it gets the focus, that the
// press which gives it the focus still reaches the control under the pointer,
// and keys with and without it.
TestCase {
    id: testCase
    name: "WindowKeys"
    when: windowShown

    property var window: null

    Component {
        id: buttonComponent
        ActionButton {
            x: 100
            y: 100
            text: "Probe"
            property int clicks: 0
            onClicked: clicks++
        }
    }
    Component {
        id: fieldComponent
        TextInput {
            x: 100
            y: 300
            width: 200
            height: 30
            selectByMouse: true
            property int focus_changes: 0
            onActiveFocusChanged: focus_changes++
        }
    }
    Component {
        id: areaComponent
        MouseArea {
            x: 400
            y: 100
            width: 100
            height: 60
            property int presses: 0
            property int double_clicks: 0
            onPressed: presses++
            onDoubleClicked: double_clicks++
        }
    }
    Component {
        id: sliderComponent
        SettingSlider {
            x: 100
            y: 400
            width: 322
            height: 30
            minimum: 0
            maximum: 100
            value: 50
        }
    }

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
        waitForRendering(window.contentItem)
    }
    function cleanup() { shell.reset() }

    function part(name) { return findChild(window.contentItem, name) }
    function callbacks() { return shell.calls.map(c => c.callback) }

    function test_no_focus_when_the_window_opens() {
        const handler = part("keyHandler")
        compare(handler.focus, false)
        compare(handler.activeFocus, false)
        compare(handler.activeFocusOnTab, true)
        compare(handler.visible, true)
        compare(handler.enabled, true)
        keyClick("p")
        keyClick(Qt.Key_Space)
        compare(shell.calls.length, 0)
    }

    function test_first_press_takes_the_focus_and_clicks() {
        const button = createTemporaryObject(buttonComponent, part("homeView"))
        waitForRendering(window.contentItem)
        mouseClick(button)
        compare(button.clicks, 1)
        tryCompare(part("keyHandler"), "activeFocus", true)
        mouseClick(button)
        compare(button.clicks, 2)
        compare(part("keyHandler").activeFocus, true)
        keyClick("0")
        compare(callbacks(), ["intervention_reset"])
    }

    function test_first_presses_make_a_double_click() {
        const area = createTemporaryObject(areaComponent, part("homeView"))
        waitForRendering(window.contentItem)
        mouseDoubleClickSequence(area)
        compare(area.presses, 2)
        compare(area.double_clicks, 1)
        tryCompare(part("keyHandler"), "activeFocus", true)
    }

    // The press sets the value, the drag moves it on, and the keys work after.
    function test_first_press_drags_a_slider() {
        const slider = createTemporaryObject(sliderComponent, part("homeView"))
        waitForRendering(window.contentItem)
        const edits = []
        slider.changed.connect(v => edits.push(v))
        mousePress(slider, 11 + 30, 15)
        compare(slider.value, 10)
        tryCompare(part("keyHandler"), "activeFocus", true)
        mouseMove(slider, 11 + 150, 15, -1, Qt.LeftButton)
        mouseMove(slider, 11 + 270, 15, -1, Qt.LeftButton)
        mouseRelease(slider, 11 + 270, 15)
        compare(edits, [10, 50, 90])
        compare(slider.value, 90)
        keyClick("p")
        compare(callbacks(), ["start_pause_toggle"])
    }

    // One click on a control of each layer acts, and the window's keys work
    // after it.
    function test_one_click_acts_data() {
        return [
            { tag: "START dial", set: {}, path: ["DialTouchArea"], callback: "start_pause_toggle", args: [] },
            { tag: "camera tile", set: { cameras_tab: 1, cameras_open: true }, path: ["camerasSheet", "tile2"],
              callback: "sim_view_select", args: [2] },
            { tag: "camera picker's Use", set: { camera_names: ["Desk Cam"], camera_picker_visible: true },
              path: ["cameraPickerSheetLoader", "useFirstButton"], callback: "camera_chosen", args: [0] },
            { tag: "update sheet's Later", set: { update_state: 2, update_sheet_visible: true },
              path: ["updateSheetLoader", "laterButton"], callback: "update_later", args: [] },
        ]
    }
    function test_one_click_acts(data) {
        verify(shell.set("sim_connected", true))
        for (const name in data.set)
            verify(shell.set(name, data.set[name]))
        let target = window.contentItem
        for (const name of data.path) {
            target = findChild(target, name)
            verify(target !== null, name)
        }
        // Sheets slide in before they are clicked.
        tryVerify(() => {
            const at = target.mapToItem(window.contentItem, 0, 0)
            return at.x >= 0 && at.x + target.width <= window.width
        })
        tryCompare(part("camerasSheet"), "x", data.set.cameras_open ? window.width - 340 : window.width)
        waitForRendering(window.contentItem)
        compare(part("keyHandler").activeFocus, false)
        mouseClick(target)
        compare(callbacks(), [data.callback])
        compare(shell.calls[0].args, data.args)
        tryCompare(part("keyHandler"), "activeFocus", true)
        keyClick("0")
        compare(callbacks(), [data.callback, "intervention_reset"])
    }

    function test_keys_act_once_it_holds_the_focus() {
        AppState.settings_open = true
        AppState.advanced_visible = true
        mouseClick(window.contentItem, 600, 400)
        tryCompare(part("keyHandler"), "activeFocus", true)
        compare(shell.calls.length, 0)
        keyClick("p")
        keyClick("_")
        keyClick(Qt.Key_Escape)
        compare(callbacks(), ["start_pause_toggle", "intervention_step"])
        compare(shell.calls[1].args, [-1])
        compare(AppState.advanced_visible, false)
        compare(AppState.settings_open, true)
    }

    function test_capture_takes_keys_in_the_window() {
        mouseClick(window.contentItem, 600, 400)
        tryCompare(part("keyHandler"), "activeFocus", true)
        AppState.shortcut_capture_slot = 4
        AppState.settings_open = true
        keyClick(Qt.Key_Escape)
        keyClick("r", Qt.ControlModifier | Qt.AltModifier)
        compare(callbacks(), ["shortcut_key_pressed", "shortcut_key_pressed",
                              "shortcut_key_pressed", "shortcut_key_pressed"])
        // The bare modifier presses come too, with no text.
        compare(shell.calls.map(c => c.args), [["\u001b", false, false, false, false],
                                               ["", true, false, false, false],
                                               ["", true, true, false, false],
                                               ["r", true, true, false, false]])
        compare(AppState.settings_open, true)
    }

    // A focused text field takes its own keys and keeps the focus through
    // presses on it; the next press elsewhere over the content area gives the
    // handler the focus back and reaches the control there.
    function test_text_field_keeps_its_keys() {
        const field = createTemporaryObject(fieldComponent, part("homeView"))
        const button = createTemporaryObject(buttonComponent, part("homeView"))
        waitForRendering(window.contentItem)
        mouseClick(field)
        tryCompare(field, "activeFocus", true)
        compare(part("keyHandler").focus, false)
        keyClick("p")
        keyClick(Qt.Key_Space)
        keyClick("0")
        compare(field.text, "p 0")
        compare(shell.calls.length, 0)

        // Shift+click extends the selection from where it began.
        field.text = "abcdef"
        field.select(0, 2)
        field.focus_changes = 0
        mouseClick(field, 190, 15, Qt.LeftButton, Qt.ShiftModifier)
        compare(field.selectedText, "abcdef")
        compare(field.focus_changes, 0)
        compare(field.activeFocus, true)

        mouseClick(button)
        compare(button.clicks, 1)
        tryCompare(part("keyHandler"), "activeFocus", true)
        compare(field.activeFocus, false)
        keyClick("0")
        compare(callbacks(), ["intervention_reset"])
        compare(field.text, "abcdef")
    }
}
