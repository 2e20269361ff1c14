import QtQuick
import QtTest
import QtQuick.Layouts
import Talvor

// TestCase itself is invisible; the controls live in this scene.
Item {
    id: scene
    width: 600
    height: 300

    Component {
        id: switchComponent
        ToggleSwitch { width: 400 }
    }

    Component {
        id: linkedComponent
        ToggleSwitch {
            width: 400
            text: "Smooth transitions"
            property var seenInHandler: []
            Binding on checked { value: AppState.smooth_transitions }
            onCheckedChanged: AppState.smooth_transitions = checked
            onToggled: (checked) => seenInHandler.push([checked, AppState.smooth_transitions])
        }
    }

    TestCase {
        name: "ToggleSwitch"
        when: windowShown

        SignalSpy { id: toggles; signalName: "toggled" }

        function init() { failOnWarning(/.*/) }
        function cleanup() { shell.reset() }

        function make(component, props) {
            const toggle = createTemporaryObject(component, scene, props)
            verify(toggle !== null)
            toggles.target = toggle
            toggles.clear()
            return toggle
        }
        function knob(toggle) { return findChild(toggle, "knob") }
        function track(toggle) { return findChild(toggle, "track") }
        // Clicks the track's middle (the track sits at the row's right end).
        function clickTrack(toggle) { mouseClick(toggle, toggle.width - 25, 15) }

        function test_size_and_look() {
            const toggle = make(switchComponent, { text: "Adaptive FPS" })
            const label = findChild(toggle, "label")
            compare(label.font.pixelSize, 15)
            compare(String(label.color), "#ffffff")
            compare(label.x, 0)
            compare(label.height, 31)
            verify(label.implicitWidth > 40)
            compare(toggle.implicitWidth, label.implicitWidth + 51)
            compare(toggle.Layout.minimumWidth, label.implicitWidth + 51)
            compare(toggle.implicitHeight, 31)
            compare(track(toggle).x, 400 - 51)
            compare(track(toggle).width, 51)
            compare(track(toggle).height, 31)
            compare(track(toggle).radius, 15.5)
            compare(String(track(toggle).color), "#39393d")
            compare(knob(toggle).x, 2)
            compare(knob(toggle).y, 2)
            compare(knob(toggle).width, 27)
            compare(knob(toggle).radius, 13.5)
            compare(String(knob(toggle).color), "#ffffff")
            compare(findChild(toggle, "touch").cursorShape, Qt.PointingHandCursor)
        }

        function test_created_checked_shows_on_at_once() {
            const toggle = make(switchComponent, { checked: true })
            compare(knob(toggle).x, 22)
            compare(String(track(toggle).color), "#ee6600")
        }

        function test_click_flips_then_reports_the_new_state() {
            const toggle = make(switchComponent, {})
            clickTrack(toggle)
            verify(toggle.checked)
            compare(toggles.count, 1)
            compare(toggles.signalArguments[0][0], true)
            tryCompare(knob(toggle), "x", 22)
            compare(String(track(toggle).color), "#ee6600")
        }

        function test_two_quick_clicks_end_where_they_started() {
            const toggle = make(switchComponent, {})
            clickTrack(toggle)
            clickTrack(toggle)
            compare(toggles.count, 2)
            compare(toggles.signalArguments[0][0], true)
            compare(toggles.signalArguments[1][0], false)
            verify(!toggle.checked)
            tryCompare(knob(toggle), "x", 2)
            tryCompare(track(toggle), "color", Qt.color("#39393d"))
        }

        function test_outside_change_animates_without_toggled() {
            const toggle = make(switchComponent, {})
            toggle.checked = true
            // Still on its way: the change animates.
            verify(knob(toggle).x < 22)
            tryCompare(knob(toggle), "x", 22)
            tryCompare(track(toggle), "color", Qt.color("#ee6600"))
            compare(toggles.count, 0)
        }

        function test_only_a_click_on_the_track_counts() {
            const toggle = make(switchComponent, { text: "Enable auto-pause" })
            // The label.
            mouseClick(toggle, 10, 15)
            // Pressed on the track, released off it.
            mousePress(toggle, toggle.width - 25, 15)
            mouseMove(toggle, toggle.width - 25, 80)
            mouseRelease(toggle, toggle.width - 25, 80)
            // Other buttons.
            mouseClick(toggle, toggle.width - 25, 15, Qt.RightButton)
            mouseClick(toggle, toggle.width - 25, 15, Qt.MiddleButton)
            compare(toggles.count, 0)
            verify(!toggle.checked)
        }

        function test_linked_flag_holds_the_new_value_in_the_handler() {
            AppState.smooth_transitions = false
            const toggle = make(linkedComponent, {})
            clickTrack(toggle)
            compare(toggle.seenInHandler, [[true, true]])
            clickTrack(toggle)
            compare(toggle.seenInHandler, [[true, true], [false, false]])

            // Outside writes still move the knob after the switch's own writes.
            AppState.smooth_transitions = true
            verify(toggle.checked)
            tryCompare(knob(toggle), "x", 22)
            AppState.smooth_transitions = false
            verify(!toggle.checked)
            tryCompare(knob(toggle), "x", 2)
            compare(toggles.count, 2)
        }
    }
}
