import QtQuick
import QtQuick.Shapes
import QtTest
import Talvor

// The START dial's input and readouts, the waiting message and the dial hint.
Item {
    id: scene
    width: 1180
    height: 820

    Component {
        id: homeComponent
        HomeView {}
    }

    SignalSpy {
        id: running
        signalName: "runningChanged"
    }
    SignalSpy {
        id: sent
        signalName: "dial_intervention_changed"
    }

    // What each recorded callback saw of the value when it ran.
    property var seen: []
    Connections {
        target: shell
        function onCallsChanged() {
            const calls = shell.calls
            if (calls.length > 0)
                scene.seen.push([calls[calls.length - 1].callback, AppState.intervention])
        }
    }

    TestCase {
        name: "StartDial"
        when: windowShown

        property var home: null

        function initTestCase() {
            AnimationClock.frozen = true
        }
        function init() {
            failOnWarning(/.*/)
            AnimationClock.seconds = 0
            shell.record_all("shell")
            AppState.sim_connected = true
            AppState.dial_hint_shown = true
            home = make(1180, 820)
            sent.clear()
            sent.target = home
            scene.seen = []
        }
        function cleanup() {
            sent.target = null
            shell.reset()
        }

        function make(w, h) {
            const view = createTemporaryObject(homeComponent, scene, { width: w, height: h })
            verify(view !== null)
            return view
        }
        function part(name, view) {
            const item = findChild(view || home, name)
            verify(item !== null, name)
            return item
        }
        function dial() { return part("StartDial") }
        function timer() { return part("dial_adjust_timer") }
        function names() { return shell.calls.map(c => c.callback) }
        function toggles() { return names().filter(n => n === "start_pause_toggle").length }
        function values() { return sent.signalArguments.map(a => a[0]) }
        function shown(name) { return part(name).item !== null }
        // Which of the three pictures the dial shows, from the item tree.
        function picture() {
            const all = ["DialLabel", "CountdownDigit", "ValueArc", "DialValue", "DialCaption", "CountdownArc"]
            return all.filter(shown).join(" ")
        }
        function wheel(pixels) {
            // A synthetic wheel event carries an angle: 120 for a notch of 24 px.
            mouseWheel(dial(), 90, 90, 0, pixels * 5)
        }

        function test_pointer_data() {
            const f = Math.fround
            return [
                { tag: "click", moves: [], toggles: 1, values: [] },
                { tag: "4 px is no drag", moves: [[4, 0], [0, -4]], toggles: 1, values: [] },
                { tag: "5 px and back", moves: [[5, 0], [0, 0]], toggles: 0, values: [f(1.0), f(1.0)] },
                { tag: "10 right", moves: [[10, 0]], toggles: 0, values: [f(1.05)] },
                { tag: "right and up", moves: [[10, 0], [10, -10]], toggles: 0, values: [f(1.05), f(1.1)] },
                { tag: "right and down", moves: [[10, 0], [10, 10]], toggles: 0, values: [f(1.05), f(1.0)] },
                { tag: "far right", moves: [[400, 0]], toggles: 0, values: [f(2.0)] },
                { tag: "far left", moves: [[-400, 0]], toggles: 0, values: [f(0.4)] },
                { tag: "far down", moves: [[0, 300]], toggles: 0, values: [f(0.4)] },
                { tag: "off the grid", start: 1.03, moves: [[5, 0]], toggles: 0, values: [f(1.05)] },
                { tag: "off the grid, downwards", start: 1.03, moves: [[-5, 0]], toggles: 0, values: [f(1.0)] },
            ]
        }
        function test_pointer(data) {
            if (data.start !== undefined)
                AppState.intervention = data.start
            mousePress(dial(), 90, 90)
            for (const m of data.moves)
                mouseMove(dial(), 90 + m[0], 90 + m[1], -1, Qt.LeftButton)
            mouseRelease(dial(), 90 + (data.moves.length ? data.moves[data.moves.length - 1][0] : 0),
                         90 + (data.moves.length ? data.moves[data.moves.length - 1][1] : 0))
            compare(toggles(), data.toggles)
            compare(values(), data.values)
            compare(home.dial_adjusting, data.values.length > 0)
            compare(dial().dial_dragging, false)
        }

        function test_wheel_data() {
            const f = Math.fround
            return [
                { tag: "24", deltas: [24], values: [f(1.05)] },
                { tag: "20 then 4", deltas: [20, 4], values: [f(1.05)] },
                { tag: "23", deltas: [23], values: [] },
                { tag: "120 is one step", deltas: [120], values: [f(1.05)] },
                { tag: "-24", deltas: [-24], values: [f(0.95)] },
                { tag: "40 then 8: the rest is dropped", deltas: [40, 8], values: [f(1.05)] },
                { tag: "up at 2.00", start: 2.0, deltas: [24], values: [f(2.0)] },
                { tag: "down at 0.40", start: 0.4, deltas: [-24], values: [f(0.4)] },
            ]
        }
        function test_wheel(data) {
            if (data.start !== undefined)
                AppState.intervention = data.start
            for (const d of data.deltas)
                wheel(d)
            compare(values(), data.values)
            compare(names().filter(n => n === "settings_changed").length, data.values.length)
            compare(toggles(), 0)
            if (data.values.length > 0)
                compare(AppState.intervention, data.values[data.values.length - 1])
        }

        function test_snap_data() {
            return [
                { tag: "grid", x: 1.25, v: 1.25 },
                { tag: "half rounds up", x: 0.425 + 1e-12, v: 0.45 },
                { tag: "just below half", x: 0.424, v: 0.4 },
                { tag: "below", x: 0.1, v: 0.4 },
                { tag: "above", x: 7, v: 2.0 },
                { tag: "NaN", x: NaN, v: 2.0 },
            ]
        }
        function test_snap(data) {
            compare(dial().snap(data.x), Math.fround(data.v))
        }

        function test_order_of_the_first_adjustment() {
            AppState.dial_hint_shown = false
            wheel(24)
            compare(scene.seen, [["dial_hint_seen", Math.fround(1.0)], ["settings_changed", Math.fround(1.05)]])
            scene.seen = []
            AppState.dial_hint_shown = true
            wheel(24)
            compare(scene.seen, [["settings_changed", Math.fround(1.1)]])
        }

        function test_glance_mode_writes_the_glance_sensitivity() {
            AppState.glance_active = true
            AppState.glance_sensitivity = 0.6
            mousePress(dial(), 90, 90)
            mouseMove(dial(), 110, 90, -1, Qt.LeftButton)
            compare(values(), [Math.fround(0.7)])
            compare(AppState.glance_sensitivity, Math.fround(0.7))
            compare(AppState.intervention, 1.0)
            compare(part("DialCaption").item.text, "GLANCE")
            compare(part("DialValue").item.text, "0.70")
            mouseRelease(dial(), 110, 90)
        }

        function test_disconnected_dial_ignores_input() {
            AppState.sim_connected = false
            mousePress(dial(), 90, 90)
            mouseMove(dial(), 120, 90, -1, Qt.LeftButton)
            mouseRelease(dial(), 120, 90)
            wheel(24)
            compare(names(), [])
            compare(home.dial_adjusting, false)
        }

        function test_timer_after_a_drag() {
            const t = timer()
            compare(t.interval, 900)
            compare(t.repeat, true)
            mousePress(dial(), 90, 90)
            mouseMove(dial(), 100, 90, -1, Qt.LeftButton)
            verify(home.dial_adjusting)
            compare(t.running, false)
            compare(picture(), "ValueArc DialValue DialCaption")
            mouseRelease(dial(), 100, 90)
            compare(t.running, true)
            t.triggered()
            compare(home.dial_adjusting, false)
            compare(t.running, false)
            compare(picture(), "DialLabel ValueArc")
        }

        function test_timer_is_not_restarted_by_later_steps() {
            running.target = timer()
            running.clear()
            wheel(24)
            compare(timer().running, true)
            wheel(24)
            wheel(-24)
            compare(values().length, 3)
            compare(running.count, 1)
            timer().triggered()
            compare(running.count, 2)
            compare(home.dial_adjusting, false)
            running.target = null
        }

        function test_link_dropped_mid_drag() {
            mousePress(dial(), 90, 90)
            mouseMove(dial(), 100, 90, -1, Qt.LeftButton)
            verify(dial().dial_dragging)
            AppState.sim_connected = false
            compare(dial().dial_dragging, false)
            mouseRelease(dial(), 100, 90)
            compare(toggles(), 0)
            compare(timer().running, true)
            timer().triggered()
            compare(home.dial_adjusting, false)
            compare(shown("DialValue"), false)
            AppState.sim_connected = true
            mouseClick(dial(), 90, 90)
            compare(toggles(), 1)
        }

        // {x0, y0, r, large, sweep, x1, y1} of "M x0 y0 A r r 0 large sweep x1 y1".
        function parse(path) {
            const t = path.split(" ")
            compare([t[0], t[3], t[6]], ["M", "A", "0"], path)
            return { x0: Number(t[1]), y0: Number(t[2]), r: Number(t[4]), ry: Number(t[5]),
                     large: t[7], sweep: t[8], x1: Number(t[9]), y1: Number(t[10]) }
        }
        function point(r, degrees) {
            const t = degrees * Math.PI / 180
            return [70 + r * Math.sin(t), 70 - r * Math.cos(t)]
        }
        function compareArc(path, r, from, to, large) {
            const a = parse(path)
            compare([a.r, a.ry, a.large, a.sweep], [r, r, large, "1"])
            const p0 = point(r, from), p1 = point(r, to)
            fuzzyCompare(a.x0, p0[0], 1e-9); fuzzyCompare(a.y0, p0[1], 1e-9)
            fuzzyCompare(a.x1, p1[0], 1e-9); fuzzyCompare(a.y1, p1[1], 1e-9)
        }

        function test_value_arc_path_data() {
            const theta = (v) => ((v - 0.4) / 1.6 - 0.375) * 270
            return [
                { tag: "0.40", v: 0.4, from: -101.25, to: 0 },
                { tag: "0.70", v: 0.7, from: theta(0.7), to: 0 },
                { tag: "1.5", v: 1.5, from: 0, to: theta(1.5) },
                { tag: "2.0", v: 2.0, from: 0, to: 168.75 },
                { tag: "5.0 as 2.0", v: 5.0, from: 0, to: 168.75 },
                { tag: "0.1 as 0.40", v: 0.1, from: -101.25, to: 0 },
                { tag: "NaN as 2.0", v: NaN, from: 0, to: 168.75 },
            ]
        }
        function test_value_arc_path(data) {
            compareArc(dial().value_arc_path(data.v), 66, data.from, data.to, "0")
        }

        function test_countdown_arc_path_data() {
            return [
                { tag: "0.5", p: 0.5, to: 180, large: "0" },
                { tag: "0.51", p: 0.51, to: 0.51 * 360, large: "1" },
                { tag: "1.0 as 0.999", p: 1.0, to: 0.999 * 360, large: "1" },
                { tag: "1.5 as 0.999", p: 1.5, to: 0.999 * 360, large: "1" },
                { tag: "0.1", p: 0.1, to: 36, large: "0" },
            ]
        }
        function test_countdown_arc_path(data) {
            const path = dial().countdown_arc_path(data.p)
            compare(path.substring(0, 9), "M 70 3 A ")
            compareArc(path, 67, 0, data.to, data.large)
        }

        function test_arcs_without_length_draw_nothing() {
            compare(dial().value_arc_path(1.0), "")
            compare(dial().countdown_arc_path(0), "")
            compare(dial().countdown_arc_path(NaN), "")
            compare(findChild(part("ValueArc").item, "shape").visible, false)
            AppState.intervention = 1.25
            compare(findChild(part("ValueArc").item, "shape").visible, true)
            AppState.tracking_readying = true
            compare(findChild(part("CountdownArc").item, "shape").visible, false)
            AppState.countdown_progress = 0.4
            compare(findChild(part("CountdownArc").item, "shape").visible, true)
        }

        function test_arc_strokes_data() {
            return [
                { tag: "value", readying: false, name: "ValueArc", opacity: 0.85, width: 4 },
                { tag: "countdown", readying: true, name: "CountdownArc", opacity: 0.9, width: 6 },
            ]
        }
        function test_arc_strokes(data) {
            AppState.tracking_readying = data.readying
            const loader = part(data.name)
            compare([loader.x, loader.y, loader.width, loader.height], [20, 20, 140, 140])
            compare(loader.item.opacity, data.opacity)
            const stroke = findChild(loader.item, "stroke")
            verify(stroke !== null)
            compare(stroke.strokeWidth, data.width)
            compare(String(stroke.strokeColor), "#ffffff")
            compare(stroke.capStyle, ShapePath.FlatCap)
            compare(stroke.joinStyle, ShapePath.MiterJoin)
            compare(stroke.miterLimit, 4)
            compare(String(stroke.fillColor), "#00000000")
        }

        function test_label_size_and_press_data() {
            return [
                { tag: "START", state: {}, text: "START", size: 30 },
                { tag: "PAUSE", state: { running: true }, text: "PAUSE", size: 30 },
                { tag: "RESUME", state: { running: true, paused: true }, text: "RESUME", size: 24 },
            ]
        }
        function test_label_size_and_press(data) {
            AppState.tracking_running = !!data.state.running
            AppState.tracking_paused = !!data.state.paused
            const label = part("DialLabel")
            compare(label.item.text, data.text)
            compare(label.item.font.pixelSize, data.size)
            compare(label.item.font.family, "SF Pro Rounded")
            compare(label.item.font.weight, Font.Bold)
            compare([label.x, label.y, label.width, label.height], [0, 0, 180, 180])
            mousePress(dial(), 90, 90)
            compare(label.y, 0.5)
            mouseRelease(dial(), 90, 90)
            compare(label.y, 0)
        }

        function test_one_picture_per_state_data() {
            return [
                { tag: "stopped", state: {}, picture: "DialLabel ValueArc" },
                { tag: "stopped, adjusting", state: { adjusting: true }, picture: "ValueArc DialValue DialCaption" },
                { tag: "readying", state: { readying: true }, picture: "CountdownDigit CountdownArc" },
                { tag: "readying, adjusting", state: { readying: true, adjusting: true },
                  picture: "CountdownDigit CountdownArc" },
                { tag: "running and readying", state: { running: true, readying: true },
                  picture: "CountdownDigit CountdownArc" },
                { tag: "running", state: { running: true }, picture: "DialLabel ValueArc" },
                { tag: "paused, adjusting", state: { running: true, paused: true, adjusting: true },
                  picture: "ValueArc DialValue DialCaption" },
            ]
        }
        function test_one_picture_per_state(data) {
            AppState.tracking_running = !!data.state.running
            AppState.tracking_paused = !!data.state.paused
            AppState.tracking_readying = !!data.state.readying
            home.dial_adjusting = !!data.state.adjusting
            compare(picture(), data.picture)
            compare(shown("WaitingMessage"), !!data.state.readying)
        }

        function test_readout_texts() {
            home.dial_adjusting = true
            AppState.intervention = 0.45
            compare(part("DialValue").item.text, "0.45")
            AppState.intervention = 5
            compare(part("DialValue").item.text, "5.00")
            const value = part("DialValue").item
            compare([value.font.pixelSize, value.font.weight], [38, Font.Black])
            const caption = part("DialCaption")
            compare(caption.item.text, "TRACKING")
            compare([caption.y, caption.width, caption.item.width], [118, 180, 180])
            compare(caption.item.height, caption.item.implicitHeight)
            compare(String(caption.item.color), "#b3ffffff")
            mousePress(dial(), 90, 90)
            compare(part("DialValue").y, 0)
            compare(caption.y, 118)
            mouseRelease(dial(), 90, 90)

            // The digit shows the posted text as it is, also while running.
            AppState.tracking_readying = true
            AppState.countdown_progress = 0.9
            AppState.countdown_text = "2"
            compare(part("CountdownDigit").item.text, "2")
            AppState.tracking_running = true
            AppState.countdown_text = "HOLD"
            compare(part("CountdownDigit").item.text, "HOLD")
            compare(part("CountdownDigit").item.font.pixelSize, 36)
        }

        function test_waiting_message() {
            AppState.tracking_readying = true
            const cell = part("WaitingMessage")
            const text = cell.item
            compare(text.text, "Keep facing the camera — tracking starts as soon as it is ready")
            AppState.camera_waiting = true
            verify(cell.item === text)
            compare(text.text, "Waiting for the camera to deliver frames…")
            compare([text.width, text.height], [1180, text.implicitHeight])
            compare(cell.mapToItem(home, 0, 0).x, 0)
            compare(cell.y, part("ControlRow").y + 210)
            compare([text.font.pixelSize, text.font.weight, String(text.color)], [13, Font.DemiBold, "#99ebebf5"])
            compare(text.horizontalAlignment, Text.AlignHCenter)
            AppState.tracking_readying = false
            compare(cell.item, null)
        }

        // The hint: sizes by the view's own formula; the view fills the scene's corner.
        function hintState() {
            AppState.dial_hint_shown = false
            AppState.tracking_running = true
        }
        function test_hint_geometry_data() {
            return [
                { tag: "200 wide", w: 200, h: 820, cw: 168, x: 16 },
                { tag: "300 wide", w: 300, h: 820, cw: 268, x: 16 },
                { tag: "400 wide", w: 400, h: 820, cw: 320, x: 40 },
                { tag: "1180 x 820", w: 1180, h: 820, cw: 320, x: 430, y: 240 },
                { tag: "dial high up", w: 1180, h: 300, cw: 320, x: 430, y: 16 },
            ]
        }
        function test_hint_geometry(data) {
            hintState()
            const view = make(data.w, data.h)
            const hint = part("DialHint", view)
            verify(hint.item !== null)
            const card = findChild(hint.item, "card")
            compare([card.x, card.width, card.height], [data.x, data.cw, 80])
            if (data.y !== undefined)
                compare(card.y, data.y)
            compare(card.y, Math.max(view.dial_position.y - 110, 16))
            compare([card.radius, card.border.width, String(card.color)], [14, 1, "#e6000000"])

            const title = findChild(card, "title")
            compare([title.x, title.y, title.width], [14, 10, data.cw - 28])
            const body = findChild(card, "body")
            compare([body.x, body.y, body.width, body.height], [14, 30, data.cw - 84, body.implicitHeight])
            const button = findChild(card, "button")
            compare([button.x, button.y, button.width, button.height], [data.cw - 62, 48, 50, 24])
            const label = findChild(card, "buttonLabel")
            compare([label.x, label.y], [(50 - label.width) / 2, (24 - label.height) / 2])

            // The stem and dot sit on the dial's centre line, wherever the card went.
            const centre = view.dial_position.x + 90
            const stem = findChild(card, "connector")
            const dot = findChild(card, "dot")
            compare(stem.mapToItem(null, 0, 0).x + 1, centre)
            compare(dot.mapToItem(null, 0, 0).x + 4, centre)
            compare([stem.y, stem.width, stem.height, dot.y, dot.width, dot.radius], [80, 2, 20, 98, 8, 4])
            fuzzyCompare(stem.color.a, 0.85, 0.01)
        }

        // A view below a menu bar or moved in its parent: the hint keeps to the dial.
        function test_hint_in_a_moved_view_data() {
            return [
                { tag: "below a menu bar", x: 0, y: 28 },
                { tag: "moved both ways", x: 7, y: 5 },
            ]
        }
        function test_hint_in_a_moved_view(data) {
            hintState()
            const view = make(1180, 820)
            const card = findChild(part("DialHint", view).item, "card")
            view.x = data.x
            view.y = data.y
            compare(view.dial_position, Qt.point(data.x + view.dial_view_position.x, data.y + view.dial_view_position.y))
            compare(card.mapToItem(null, 0, 0).y, view.dial_position.y - 110)
            const centre = view.dial_position.x + 90
            compare(card.mapToItem(null, 0, 0).x, centre - 160)
            compare(findChild(card, "connector").mapToItem(null, 0, 0).x + 1, centre)
            compare(findChild(card, "dot").mapToItem(null, 0, 0).x + 4, centre)
        }

        function test_hint_got_it() {
            hintState()
            const hint = part("DialHint")
            mouseClick(findChild(hint.item, "buttonTouch"), 25, 12)
            compare(names(), ["dial_hint_seen"])
            AppState.dial_hint_shown = true
            compare(hint.item, null)
        }

        function test_hint_condition_data() {
            return [
                { tag: "readying", change: () => AppState.tracking_readying = true, kept: false },
                { tag: "stopping", change: () => AppState.tracking_running = false, kept: false },
                { tag: "cameras sheet", change: () => AppState.cameras_open = true, kept: false },
                { tag: "camera picker", change: () => AppState.camera_picker_visible = true, kept: false },
                { tag: "pausing", change: () => AppState.tracking_paused = true, kept: true },
            ]
        }
        function test_hint_condition(data) {
            hintState()
            const hint = part("DialHint")
            const first = hint.item
            verify(first !== null)
            data.change()
            compare(hint.item === first, data.kept)
            compare(hint.item !== null, data.kept)
        }

        function test_hint_pulse_starts_dim_again() {
            hintState()
            const hint = part("DialHint")
            const pulse = findChild(hint.item, "hint_pulse_timer")
            compare([pulse.interval, pulse.repeat, pulse.running], [900, true, true])
            pulse.triggered()
            compare(hint.item.hint_pulse, true)
            AppState.camera_picker_visible = true
            AppState.camera_picker_visible = false
            const card = findChild(hint.item, "card")
            compare(hint.item.hint_pulse, false)
            fuzzyCompare(card.border.color.a, 0.35, 0.01)
            findChild(hint.item, "hint_pulse_timer").triggered()
            fuzzyCompare(hint.item.border_colour.a, 0.9, 0.01)
            const fade = findChild(hint.item, "borderAnimation")
            compare([fade.duration, fade.easing.type], [900, Easing.BezierSpline])
            compare(fade.easing.bezierCurve, [0.42, 0, 0.58, 1, 1, 1])
            verify(fade.running)
        }
    }
}
