import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the controls live in this scene.
Item {
    id: scene
    width: 3000
    height: 300

    Component {
        id: sliderComponent
        SettingSlider {}
    }

    Component {
        id: linkedComponent
        SettingSlider {
            width: 300
            minimum: 0.1
            maximum: 3
            property var seenInHandler: []
            Binding on value { value: AppState.sens_yaw }
            onValueChanged: AppState.sens_yaw = value
            onChanged: (v) => seenInHandler.push([v, AppState.sens_yaw])
        }
    }

    TestCase {
        name: "SettingSlider"
        when: windowShown

        SignalSpy { id: changes; signalName: "changed" }

        function init() { failOnWarning(/.*/) }
        function cleanup() { shell.reset() }

        function make(component, props) {
            const slider = createTemporaryObject(component, scene, props)
            verify(slider !== null)
            changes.target = slider
            changes.clear()
            return slider
        }
        function press(slider, x) {
            mousePress(slider, x, 15)
            mouseRelease(slider, x, 15)
        }
        function lastChange() { return changes.signalArguments[changes.count - 1][0] }

        function test_look() {
            const slider = make(sliderComponent, { width: 200, value: 0.25 })
            compare(slider.implicitHeight, 30)
            const track = findChild(slider, "track")
            compare(track.y, 12)
            compare(track.width, 200)
            compare(track.height, 4)
            compare(track.radius, 2)
            compare(String(track.color), "#33ffffff")
            const fill = findChild(slider, "fill")
            compare(fill.width, 50)
            compare(String(fill.color), "#ee6600")
            const handle = findChild(slider, "handle")
            compare(handle.x, 0.25 * 178)
            compare(handle.y, 3)
            compare(handle.width, 22)
            compare(handle.radius, 11)
            compare(String(handle.color), "#ffffff")
            compare(findChild(slider, "touch").cursorShape, Qt.PointingHandCursor)
        }

        // Presses at whole-pixel positions; the widths are chosen so that
        // they map exactly to the values of interest.
        function test_press_sets_value_data() {
            return [
                { tag: "15-300/5 maps to 17.4", min: 15, max: 300, step: 5, width: 2872, x: 35, value: 15 },
                { tag: "15-300/5 maps to 17.5", min: 15, max: 300, step: 5, width: 2872, x: 36, value: 20 },
                { tag: "15-300/5 maps to 157", min: 15, max: 300, step: 5, width: 307, x: 153, value: 155 },
                { tag: "10-60/1 middle", min: 10, max: 60, step: 1, width: 300, x: 150, value: 35 },
                { tag: "10-60/1 middle, narrow", min: 10, max: 60, step: 1, width: 100, x: 50, value: 35 },
                { tag: "continuous left end", min: -30, max: 30, step: 0, width: 200, x: 11, value: -30 },
                { tag: "continuous right end", min: -30, max: 30, step: 0, width: 200, x: 189, value: 30 },
                { tag: "left of the run", min: -30, max: 30, step: 0, width: 200, x: 2, value: -30 },
                { tag: "right of the run", min: -30, max: 30, step: 0, width: 200, x: 199, value: 30 },
                { tag: "continuous middle", min: 0, max: 2, step: 0, width: 200, x: 100, value: 1 },
                { tag: "negative step is continuous", min: 0, max: 2, step: -1, width: 200, x: 100, value: 1 },
                { tag: "single precision", min: 0, max: 1, step: 0, width: 32, x: 12, value: Math.fround(0.1) },
            ]
        }
        function test_press_sets_value(data) {
            const slider = make(sliderComponent, { minimum: data.min, maximum: data.max, step: data.step,
                                                   width: data.width, value: -1000 })
            mousePress(slider, data.x, 15)
            compare(slider.value, data.value)
            compare(changes.count, 1)
            compare(lastChange(), data.value)
            mouseRelease(slider, data.x, 15)
            compare(changes.count, 1)
        }

        function test_steps_count_from_the_minimum() {
            const slider = make(sliderComponent, { minimum: 15, maximum: 300, step: 5, width: 307 })
            for (let x = 0; x <= 307; x += 3) {
                press(slider, x)
                const k = (slider.value - 15) / 5
                verify(k === Math.round(k) && k >= 0 && k <= 57, "x " + x + " gave " + slider.value)
            }
        }

        function test_values_are_single_precision() {
            const slider = make(sliderComponent, { minimum: 0.1, maximum: 0.7, width: 300 })
            for (const x of [11, 57, 133, 250, 289]) {
                press(slider, x)
                compare(slider.value, Math.fround(slider.value), "x " + x)
                compare(lastChange(), slider.value)
            }
            press(slider, 11)
            compare(slider.value, Math.fround(0.1))
        }

        function test_drag_fires_on_every_move() {
            const slider = make(sliderComponent, { minimum: 0, maximum: 100, width: 222 })
            mousePress(slider, 61, 15)
            compare(changes.count, 1)
            compare(slider.value, 25)
            mouseMove(slider, 111, 15)
            compare(changes.count, 2)
            compare(slider.value, 50)
            // A move that lands on the same value still fires.
            mouseMove(slider, 111, 20)
            compare(changes.count, 3)
            compare(lastChange(), 50)
            // Outside the slider the pointer is still held.
            mouseMove(slider, 400, 200)
            compare(slider.value, 100)
            mouseMove(slider, -50, -40)
            compare(slider.value, 0)
            compare(changes.count, 5)
            mouseRelease(slider, -50, -40)
            // Moves after the release do nothing.
            mouseMove(slider, 111, 15)
            compare(changes.count, 5)
            compare(slider.value, 0)
        }

        function test_other_buttons_and_wheel_do_nothing() {
            const slider = make(sliderComponent, { width: 200, value: 0.5 })
            mouseClick(slider, 20, 15, Qt.RightButton)
            mouseClick(slider, 20, 15, Qt.MiddleButton)
            mouseWheel(slider, 100, 15, 0, 120)
            mouseMove(slider, 30, 15)
            compare(changes.count, 0)
            compare(slider.value, 0.5)
        }

        function test_empty_range_sets_nothing_data() {
            return [
                { tag: "maximum equals minimum", min: 5, max: 5, width: 200 },
                { tag: "maximum below minimum", min: 5, max: 1, width: 200 },
                { tag: "width of the handle", min: 0, max: 1, width: 22 },
                { tag: "narrower than the handle", min: 0, max: 1, width: 10 },
                { tag: "no width", min: 0, max: 1, width: 0 },
            ]
        }
        function test_empty_range_sets_nothing(data) {
            const slider = make(sliderComponent, { minimum: data.min, maximum: data.max, width: data.width, value: 3 })
            mousePress(slider, 5, 15)
            mouseMove(slider, 8, 15)
            mouseMove(slider, 30, 15)
            mouseRelease(slider, 30, 15)
            compare(changes.count, 0)
            compare(slider.value, 3)
            verify(!isNaN(slider.fraction))
            verify(!isNaN(findChild(slider, "handle").x))
            if (data.max <= data.min) {
                compare(findChild(slider, "handle").x, 0)
                compare(findChild(slider, "fill").width, 0)
            }
        }

        function test_tiny_widths_never_give_nan() {
            const slider = make(sliderComponent, { minimum: 0, maximum: 1, value: 0.5 })
            for (let w = 0; w <= 30; ++w) {
                slider.width = w
                for (let x = -5; x <= w + 5; x += 1)
                    press(slider, x)
                verify(!isNaN(slider.value), "width " + w)
                verify(!isNaN(findChild(slider, "handle").x), "width " + w)
            }
            for (let i = 0; i < changes.count; ++i)
                verify(!isNaN(changes.signalArguments[i][0]))
            // From 23 px on the run exists and presses set values again.
            verify(changes.count > 0)
        }

        function test_value_outside_the_range() {
            const slider = make(sliderComponent, { minimum: 0, maximum: 10, width: 122, value: 14 })
            compare(slider.fraction, 1)
            compare(findChild(slider, "handle").x, 100)
            compare(findChild(slider, "fill").width, 122)
            compare(slider.value, 14)
            slider.value = -3
            compare(findChild(slider, "handle").x, 0)
            compare(findChild(slider, "fill").width, 0)
            compare(changes.count, 0)
            press(slider, 61)
            compare(slider.value, 5)
        }

        function test_linked_value_survives_and_leads_the_handler() {
            AppState.sens_yaw = 1
            const slider = make(linkedComponent, {})
            compare(findChild(slider, "handle").x, (1 - 0.1) / 2.9 * 278)
            // Values that single precision does not hold exactly: the float
            // mirror holds what `changed` carries.
            for (const x of [11, 57, 150, 289]) {
                press(slider, x)
                const last = slider.seenInHandler[slider.seenInHandler.length - 1]
                compare(last[0], last[1], "x " + x)
                compare(AppState.sens_yaw, slider.value)
            }
            compare(slider.seenInHandler[0][0], Math.fround(0.1))
            compare(slider.seenInHandler[3][0], 3)
            // Outside writes still move the handle, without `changed`.
            AppState.sens_yaw = 2.55
            compare(slider.value, AppState.sens_yaw)
            fuzzyCompare(findChild(slider, "handle").x, (2.55 - 0.1) / 2.9 * 278, 1e-4)
            compare(changes.count, 4)
        }
    }
}
