import QtQuick
import QtTest
import Talvor

// The window's key handler in the window: how it gets the focus, what the
// press that gives it the focus does, and keys with and without it.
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

    function test_first_press_only_takes_the_focus() {
        const button = createTemporaryObject(buttonComponent, part("homeView"))
        waitForRendering(window.contentItem)
        mouseClick(button)
        compare(button.clicks, 0)
        tryCompare(part("keyHandler"), "activeFocus", true)
        mouseClick(button)
        compare(button.clicks, 1)
        mouseClick(button)
        compare(button.clicks, 2)
        compare(part("keyHandler").activeFocus, true)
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

    // A focused text field takes its own keys; the next press over the
    // content area gives the handler the focus back and goes no further.
    function test_text_field_keeps_its_keys() {
        const field = createTemporaryObject(fieldComponent, part("homeView"))
        const button = createTemporaryObject(buttonComponent, part("homeView"))
        waitForRendering(window.contentItem)
        mouseClick(field)
        mouseClick(field)
        tryCompare(field, "activeFocus", true)
        compare(part("keyHandler").focus, false)
        keyClick("p")
        keyClick(Qt.Key_Space)
        keyClick("0")
        compare(field.text, "p 0")
        compare(shell.calls.length, 0)

        mouseClick(button)
        compare(button.clicks, 0)
        tryCompare(part("keyHandler"), "activeFocus", true)
        compare(field.activeFocus, false)
        keyClick("0")
        compare(callbacks(), ["intervention_reset"])
        compare(field.text, "p 0")
    }
}
