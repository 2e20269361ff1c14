import QtQuick
import QtTest
import Talvor

// AppState as the screens use it: callbacks fired from QML reach the handler
// the shell installed, with their exact arguments, or nothing at all.
TestCase {
    name: "AppState"
    when: windowShown

    function init() {
        failOnWarning(/.*/)
    }

    function cleanup() {
        shell.reset()
    }

    // Distinct arguments per callback and position, so a mixed-up or dropped
    // argument shows.
    function sample(type, callbackIndex, position) {
        if (type === "int")
            return 1000 * callbackIndex + position - 7
        if (type === "bool")
            return (callbackIndex + position) % 2 === 0
        return "text " + callbackIndex + "." + position + " ünïcode"
    }

    function fireAll() {
        const callbacks = shell.callbacks()
        for (let i = 0; i < callbacks.length; ++i) {
            const args = callbacks[i].arguments.map((type, position) => sample(type, i, position))
            AppState[callbacks[i].name](...args)
        }
        return callbacks
    }

    function test_every_callback_without_a_handler_does_nothing() {
        const callbacks = fireAll()
        compare(callbacks.length, 51)
        compare(shell.calls.length, 0)
    }

    function test_every_callback_reaches_its_handler_with_exact_arguments() {
        shell.record_all("shell")
        const callbacks = fireAll()
        compare(shell.calls.length, callbacks.length)
        for (let i = 0; i < callbacks.length; ++i) {
            const call = shell.calls[i]
            compare(call.callback, callbacks[i].name)
            compare(call.handler, "shell")
            const expected = callbacks[i].arguments.map((type, position) => sample(type, i, position))
            compare(call.args.length, expected.length, call.callback)
            for (let a = 0; a < expected.length; ++a) {
                compare(call.args[a], expected[a], call.callback + " argument " + a)
                compare(typeof call.args[a], typeof expected[a], call.callback + " argument " + a)
            }
        }
    }

    function test_a_second_handler_replaces_the_first() {
        shell.record_all("first")
        shell.record_all("second")
        const callbacks = fireAll()
        compare(shell.calls.length, callbacks.length)
        for (let i = 0; i < shell.calls.length; ++i)
            compare(shell.calls[i].handler, "second", shell.calls[i].callback)

        // Removing handlers silences the callbacks again.
        shell.remove_all()
        shell.clear()
        fireAll()
        compare(shell.calls.length, 0)
    }

    function test_a_handler_sees_properties_written_before_the_call() {
        shell.record("settings_changed", "shell")
        AppState.sens_yaw = 42.5
        AppState.settings_changed()
        compare(shell.calls.length, 1)
        compare(AppState.sens_yaw, 42.5)
    }

    Component {
        id: namesView
        Item {
            property alias count: repeater.count
            property alias repeater: repeater
            Repeater {
                id: repeater
                model: AppState.camera_names
                Text { text: modelData + "|" + model.text }
            }
        }
    }

    function test_text_lists_show_one_delegate_per_row() {
        const view = createTemporaryObject(namesView, this)
        compare(view.count, 0)
        verify(shell.set("camera_names", ["Desk Cam", "Side Cam"]))
        compare(view.count, 2)
        compare(view.repeater.itemAt(1).text, "Side Cam|Side Cam")
        compare(AppState.camera_names.count, 2)
        compare(AppState.camera_names.get(0), "Desk Cam")
        compare(AppState.camera_names.get(2), "")
    }

    function test_records_read_by_role_and_by_get() {
        compare(AppState.seat_slots.count, 8)
        compare(AppState.seat_slots.get(1).label, "Co-Pilot")
        compare(AppState.seat_slots.get(1).saved, false)
        verify(shell.set("command_rows", [{ id: "tracker.recenter", label: "Recenter", kind: 3 }]))
        const row = AppState.command_rows.get(0)
        compare(row.id, "tracker.recenter")
        compare(row.kind, 3)
        compare(row.button, "")
        compare(row.category_start, false)
        compare(AppState.factory_presets.get(4).name, "Airliner")
    }

    function test_state_starts_fresh_in_every_function_after_a_reset() {
        compare(AppState.sens_yaw, 80)
        compare(AppState.camera_names.count, 0)
        compare(AppState.shortcut_capture_slot, -1)
    }
}
