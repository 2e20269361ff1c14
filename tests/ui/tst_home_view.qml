import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the home view lives in this scene.
Item {
    id: scene
    width: 1180
    height: 820

    Component {
        id: homeComponent
        HomeView { width: 1180; height: 820 }
    }
    Component {
        id: blobComponent
        GlowBlob {}
    }
    Component {
        id: pillComponent
        HomePill {}
    }

    TestCase {
        name: "HomeView"
        when: windowShown

        property var home: null

        function initTestCase() {
            AnimationClock.frozen = true
        }
        function init() {
            failOnWarning(/.*/)
            AnimationClock.seconds = 0
            shell.record_all("shell")
            home = createTemporaryObject(homeComponent, scene)
            verify(home !== null)
        }
        function cleanup() { shell.reset() }

        function part(name) {
            const item = findChild(home, name)
            verify(item !== null, name)
            return item
        }
        function at(item) { return item.mapToItem(home, 0, 0) }
        function names() { return shell.calls.map(c => c.callback) }
        function glows() {
            const list = []
            for (let i = 1; i <= 5; ++i)
                list.push(part("glow" + i))
            return list
        }
        // The state of a row of the table, on a connected simulator unless
        // the row says otherwise.
        function apply(state) {
            AppState.sim_connected = state.connected !== false
            AppState.tracking_running = !!state.running
            AppState.tracking_readying = !!state.readying
            AppState.tracking_paused = !!state.paused
            AppState.glance_active = !!state.glance
            AppState.xcamera_detected = !!state.xcamera
            if (state.countdown)
                AppState.countdown_text = state.countdown
        }

        function test_controls_by_state_data() {
            // enabled: recenter, rebase, stop, glance
            return [
                { tag: "stopped", state: {}, enabled: [false, false, false, false] },
                { tag: "readying", state: { readying: true }, enabled: [false, false, true, false] },
                { tag: "running and readying", state: { running: true, readying: true, countdown: "HOLD" },
                  enabled: [true, true, true, true] },
                { tag: "running", state: { running: true }, enabled: [true, true, true, true] },
                { tag: "paused", state: { running: true, paused: true }, enabled: [true, true, true, true] },
                { tag: "running, glance", state: { running: true, glance: true },
                  enabled: [false, false, true, true] },
                { tag: "paused, V-Ereduv", state: { running: true, paused: true, xcamera: true },
                  enabled: [true, false, true, true] },
                { tag: "disconnected", state: { connected: false }, enabled: [false, false, false, false] },
            ]
        }
        function test_controls_by_state(data) {
            apply(data.state)
            const connected = data.state.connected !== false
            const buttons = ["RecenterButton", "RebaseButton", "StopButton", "GlanceButton"]
            const fired = ["tracking_recenter", "tracking_rebase", "tracking_stop", "glance_toggle"]
            for (let i = 0; i < 4; ++i) {
                const button = part(buttons[i])
                compare(button.enabled, data.enabled[i], buttons[i])
                compare(findChild(button, "layer").opacity, data.enabled[i] ? 1.0 : 0.4, buttons[i])
                compare(findChild(button, "touch").cursorShape,
                        data.enabled[i] ? Qt.PointingHandCursor : Qt.ArrowCursor, buttons[i])
                shell.clear()
                mouseClick(button, 40, 90)
                compare(names(), data.enabled[i] ? [fired[i]] : [], buttons[i])
            }
            compare(String(findChild(part("GlanceButton"), "icon").color),
                    data.state.glance ? "#ffd60a" : "#ffffff")

            const dial = part("StartDial")
            compare(dial.opacity, connected ? 1.0 : 0.4)
            compare(part("DialTouchArea").enabled, connected)
            const camera = part("CameraPill")
            compare(camera.enabled, connected)
            compare(camera.opacity, connected ? 1.0 : 0.4)

            // The status pill keeps its place at the right end.
            const status = part("StatusLine")
            verify(status.width >= 56)
            compare(at(status).x + status.width, 1160)
            compare(at(status).y, 18)
            compare(status.height, 32)
        }

        function test_round_button_press_shrinks_it() {
            apply({ running: true })
            const button = part("StopButton")
            const press = findChild(button, "press")
            mousePress(button, 40, 90)
            tryCompare(press, "scale", 0.9)
            mouseRelease(button, 40, 90)
            tryCompare(press, "scale", 1.0)
            compare(names(), ["tracking_stop"])

            // A disabled button does not shrink.
            const rebase = part("RebaseButton")
            AppState.glance_active = true
            mousePress(rebase, 40, 90)
            compare(findChild(rebase, "press").scale, 1.0)
            mouseRelease(rebase, 40, 90)
        }

        function test_settings_and_help_pills() {
            const settings = part("SettingsPill")
            mouseClick(settings, 23, 20)
            compare(AppState.menu_open, true)
            mouseClick(settings, 23, 20)
            compare(AppState.menu_open, false)

            const help = part("HelpPill")
            mouseClick(help, 23, 20)
            compare(AppState.help_visible, true)
            mouseClick(help, 23, 20)
            compare(AppState.help_visible, true)
            compare(names(), [])
        }

        function test_camera_pill() {
            const pill = part("CameraPill")
            compare(pill.width, 46)
            compare(pill.height, 40)
            verify(findChild(pill, "iconPart").item !== null)
            compare(findChild(pill, "badgePart").item, null)

            // Disconnected: nothing happens.
            mouseClick(pill, 23, 20)
            compare(AppState.cameras_open, false)
            compare(names(), [])

            AppState.sim_connected = true
            mouseClick(pill, 23, 20)
            compare(AppState.cameras_open, true)
            mouseClick(pill, 23, 20)
            compare(AppState.cameras_open, false)

            AppState.xcamera_detected = true
            compare(home.xcamera_badge_text, "V-Ereduv Enabled")
            compare(findChild(pill, "iconPart").item, null)
            const badge = findChild(pill, "badgePart").item
            compare(badge.text, "V-Ereduv Enabled")
            compare(badge.font.pixelSize, 15)
            compare(badge.font.weight, Font.DemiBold)
            compare(String(badge.color), "#ee6600")
            compare(badge.height, 40)
            compare(findChild(pill, "badgePart").x, 12)
            fuzzyCompare(pill.width, 24 + badge.implicitWidth, 1e-9)
            mouseClick(pill, 20, 20)
            compare(names(), ["xcamera_control_panel_toggle"])
            compare(AppState.cameras_open, false)

            // V-Ereduv gone: the icon is back.
            AppState.xcamera_detected = false
            verify(findChild(pill, "iconPart").item !== null)
            compare(findChild(pill, "badgePart").item, null)
            compare(pill.width, 46)
        }

        function test_pill_icons_are_accent_and_placed() {
            for (const name of ["SettingsPill", "HelpPill", "CameraPill"]) {
                const pill = part(name)
                const icon = findChild(pill, "iconPart")
                compare(icon.x, 12, name)
                compare(icon.y, 9, name)
                compare(icon.item.width, 22, name)
                compare(String(icon.item.color), "#ee6600", name)
                compare(findChild(pill, "background").radius, 20, name)
                compare(String(findChild(pill, "background").color), "#26ffffff", name)
                compare(findChild(pill, "background").border.width, 1, name)
            }
            AppState.sim_connected = true
            const camera = part("CameraPill")
            mouseMove(camera, 23, 20)
            compare(String(findChild(camera, "background").color), "#38ffffff")
            compare(findChild(camera, "touch").cursorShape, Qt.PointingHandCursor)
        }

        function test_pill_without_its_picture_keeps_40() {
            ignoreWarning(/Cannot open/)
            const pill = createTemporaryObject(pillComponent, scene, { icon: "qrc:/Talvor/icons/none.svg" })
            compare(findChild(pill, "iconPart").item, null)
            compare(pill.width, 40)
            const clicks = []
            pill.clicked.connect(() => clicks.push(1))
            mouseClick(pill, 20, 20)
            compare(clicks.length, 1)
        }

        function test_layout_at_1180_by_820() {
            const bar = part("HomeTopBar")
            compare([bar.x, bar.y, bar.width, bar.height], [20, 12, 1140, 44])
            compare(at(part("SettingsPill")).x, 20)
            compare(at(part("HelpPill")).x, 76)
            compare(at(part("CameraPill")).x, 156)
            for (const name of ["SettingsPill", "HelpPill", "CameraPill"]) {
                compare(part(name).y, 0, name)
                compare(part(name).width, 46, name)
            }

            compare(part("HomeMessageColumn").y, 70)
            const row = part("ControlRow")
            compare(row.width, 1180)
            compare(row.height, 180)
            compare(at(part("RecenterButton")).x, 300)
            compare(at(part("RebaseButton")).x, 400)
            compare(at(part("StartDial")).x, 500)
            compare(at(part("StopButton")).x, 700)
            compare(at(part("GlanceButton")).x + 80, 880)
            // Round buttons sit centred on the dial's height.
            compare(at(findChild(part("RecenterButton"), "layer")).y, at(part("StartDial")).y + 50)
            compare(home.dial_position, Qt.point(500, 350))
            compare(at(part("StartDial")).y, 350)

            // The dial hint follows the view across the window.
            home.x = 7
            home.y = 5
            compare(home.dial_position, Qt.point(507, 355))
        }

        function test_dial_colours_data() {
            return [
                { tag: "stopped", state: {}, top: "#2bf23d", bottom: "#1ab32b", glow: "#30d158" },
                { tag: "paused", state: { running: true, paused: true }, top: "#2bf23d", bottom: "#1ab32b",
                  glow: "#30d158" },
                { tag: "running", state: { running: true }, top: "#ff9d00", bottom: "#bf6c00", glow: "#ff9f0a" },
                { tag: "running at 0.4", state: { running: true }, intervention: 0.4, top: "#8a8a8a",
                  bottom: "#8a8a8a", glow: "#8a8a8a" },
                { tag: "glance at 0.4", state: { running: true, glance: true }, glance: 0.4, top: "#8a8a8a",
                  bottom: "#8a8a8a", glow: "#8a8a8a" },
            ]
        }
        function test_dial_colours(data) {
            apply(data.state)
            if (data.intervention !== undefined)
                AppState.intervention = data.intervention
            if (data.glance !== undefined)
                AppState.glance_sensitivity = data.glance
            compare(String(home.dial_face_top_colour), data.top)
            compare(String(home.dial_face_bottom_colour), data.bottom)
            compare(String(home.dial_glow_colour), data.glow)
            const face = part("face")
            compare(String(face.gradient.stops[0].color), data.top)
            compare(String(face.gradient.stops[1].color), data.bottom)
            const glow = part("faceGlow")
            fuzzyCompare(glow.color.a, 0.75, 0.005)
            fuzzyCompare(glow.color.r, home.dial_glow_colour.r, 1e-3)
        }

        function test_dial_tint_midway_and_bright() {
            // Halfway down to 0.4 the colour is half grey.
            AppState.intervention = 0.7
            const grey = 0x8A
            const mid = [Math.round((0x2B + grey) / 2), Math.round((0xF2 + grey) / 2), Math.round((0x3D + grey) / 2)]
            const top = home.dial_face_top_colour
            compare([Math.round(top.r * 255), Math.round(top.g * 255), Math.round(top.b * 255)], mid)
            // At 2.0 the HSV value of #FF9D00 is already full: unchanged.
            apply({ running: true })
            AppState.intervention = 2.0
            compare(String(home.dial_face_top_colour), "#ff9d00")
            // #BF6C00 has value 0xBF: 30 % brighter.
            const bottom = home.dial_face_bottom_colour
            fuzzyCompare(bottom.hsvValue, 0xBF / 255 * 1.3, 2 / 255)
            fuzzyCompare(bottom.r / bottom.g, 0xBF / 0x6C, 0.02)
        }

        function test_dial_press_and_disconnection() {
            const face = part("faceLayer")
            const highlight = part("highlight")
            const dial = part("StartDial")
            // Disconnected: dimmed, no glow blur, presses ignored.
            compare(part("faceGlow").blur, 0)
            mousePress(dial, 90, 90)
            compare(face.scale, 1.0)
            compare(highlight.opacity, 0.55)
            mouseRelease(dial, 90, 90)
            compare(part("DialTouchArea").cursorShape, Qt.ArrowCursor)
            compare(names(), [])

            AppState.sim_connected = true
            compare(part("faceGlow").blur, 18)
            compare(part("DialTouchArea").cursorShape, Qt.PointingHandCursor)
            mousePress(dial, 90, 90)
            compare(face.scale, 0.985)
            compare(highlight.opacity, 0.25)
            mouseRelease(dial, 90, 90)
            compare(face.scale, 1.0)
            compare(highlight.opacity, 0.55)
        }

        function test_backdrop_dims_while_disconnected() {
            const backdrop = part("HomeBackground")
            compare(backdrop.opacity, 0.35)
            AppState.sim_connected = true
            tryCompare(backdrop, "opacity", 1.0)
            AppState.sim_connected = false
            tryCompare(backdrop, "opacity", 0.35)
            compare([backdrop.width, backdrop.height], [1180, 820])
            compare(part("glowArea").clip, true)
        }

        function test_banner_and_aircraft_name() {
            // Disconnected: the banner, no name.
            const name = part("AircraftName")
            const banner = part("XPlaneBanner")
            compare(name.item, null)
            const text = banner.item
            compare(text.text, "X-Plane not detected")
            compare(text.font.pixelSize, 14)
            compare(text.font.italic, true)
            compare(String(text.color), "#99ebebf5")
            compare(text.width, 1180)
            compare(text.horizontalAlignment, Text.AlignHCenter)
            compare(banner.y, 0)
            compare(at(banner).y, 70)

            AppState.sim_connected = true
            AppState.aircraft_name = "Baron <b>58</b>"
            compare(banner.item, null)
            compare(name.item.text, "Baron <b>58</b>")
            compare(name.item.textFormat, Text.PlainText)
            compare(name.item.font.pixelSize, 17)
            compare(name.item.font.weight, Font.Bold)
            compare(String(name.item.color), "#ffffff")
            compare(name.item.width, 1180)
            compare(name.y, 0)
            verify(name.height > 0)
            compare(name.next_y, name.height + 10)

            // An empty name keeps its (empty) cell; still no banner.
            AppState.aircraft_name = ""
            verify(name.item !== null)
            compare(name.item.text, "")
            compare(banner.item, null)
        }

        function test_status_line_click() {
            const status = part("StatusLine")
            mouseClick(status, 5, 16)
            compare(names(), ["xplane_reconnect"])
            shell.clear()
            AppState.sim_connected = true
            mouseClick(status, status.width - 5, 16)
            compare(names(), ["start_pause_toggle"])
        }

        function test_view_callbacks() {
            home.dial_clicked()
            compare(names(), ["start_pause_toggle"])
            shell.clear()
            home.dial_intervention_changed(1.25)
            compare(names(), ["dial_hint_seen", "settings_changed"])
            compare(AppState.intervention, 1.25)
            shell.clear()
            AppState.dial_hint_shown = true
            AppState.glance_active = true
            home.dial_intervention_changed(0.6)
            compare(names(), ["settings_changed"])
            fuzzyCompare(AppState.glance_sensitivity, 0.6, 1e-6)
            compare(AppState.intervention, 1.25)
        }

        function test_view_texts() {
            compare(home.dial_state_text, "START")
            compare(home.dial_mode_text, "TRACKING")
            apply({ readying: true, running: true })
            compare(home.dial_state_text, "READYING")
            apply({ running: true, paused: true, glance: true })
            compare(home.dial_state_text, "RESUME")
            compare(home.dial_mode_text, "GLANCE")
            apply({ running: true })
            compare(home.dial_state_text, "PAUSE")

            compare(home.current_camera_label, "")
            shell.set("camera_names", ["Desk Cam", "Laptop"])
            compare(home.current_camera_label, "Desk Cam")
            AppState.camera_name = "Other"
            compare(home.current_camera_label, "Other")
        }

        function test_glow_tint_and_energy_data() {
            return [
                { tag: "0.4", intervention: 0.4, energy: 0.35 },
                { tag: "1.0", intervention: 1.0, energy: 1.0 },
                { tag: "2.0", intervention: 2.0, energy: (1.6 / 0.6 * 0.65 + 0.35) * 1.25 },
                { tag: "below the range", intervention: 0.1, energy: 0.35 },
                { tag: "above the range", intervention: 3.0, energy: (1.6 / 0.6 * 0.65 + 0.35) * 1.25 },
            ]
        }
        function test_glow_tint_and_energy(data) {
            const bases = [[0xAF, 0x52, 0xDE], [0x0A, 0x84, 0xFF], [0xFF, 0x37, 0x5F], [0x30, 0xB0, 0xC7],
                           [0x5E, 0x5C, 0xE6]]
            AppState.intervention = data.intervention
            fuzzyCompare(home.glow_energy, data.energy, 1e-5)
            const blobs = glows()
            for (let i = 0; i < 5; ++i) {
                const c = blobs[i].colour
                const got = [c.r * 255, c.g * 255, c.b * 255]
                let want
                if (data.intervention <= 0.4) {
                    want = [0x8A, 0x8A, 0x8A]
                } else if (data.intervention < 2.0) {
                    want = bases[i]
                } else {
                    // The HSV value 30 % up, at most full: every channel scales alike.
                    const factor = Math.min(1.3, 255 / Math.max(...bases[i]))
                    want = bases[i].map(v => v * factor)
                }
                for (let k = 0; k < 3; ++k)
                    verify(Math.abs(got[k] - want[k]) <= 1.01, "glow " + (i + 1) + ": " + got + " not " + want)
                compare(c.a, 1)
                tryCompare(blobs[i], "animated_energy", home.glow_energy)
                compare(blobs[i].energy, home.glow_energy)
            }
            if (data.tag === "0.4")
                compare(String(blobs[0].colour), "#8a8a8a")
        }

        function test_glows_ignore_glance_sensitivity() {
            apply({ running: true, glance: true })
            AppState.glance_sensitivity = 0.4
            compare(String(part("glow1").colour), "#af52de")
            compare(String(part("glow2").colour), "#0a84ff")
            compare(home.glow_energy, 1.0)
        }

        function test_glow_positions() {
            const blobs = glows()
            const minSide = 820
            const factors = [0.30, 0.36, 0.28, 0.34, 0.26]
            // Orb 1 at time 0 with energy 1 is centred on (0, 200).
            const first = blobs[0]
            fuzzyCompare(first.centre_x, 0, 1e-9)
            fuzzyCompare(first.centre_y, 200, 1e-9)
            fuzzyCompare(first.x + first.width / 2, 0, 1e-6)
            fuzzyCompare(first.y + first.height / 2, 200, 1e-6)
            for (let i = 0; i < 5; ++i) {
                fuzzyCompare(blobs[i].base_size, minSide * factors[i], 1e-6)
                fuzzyCompare(blobs[i].width, 2.4 * blobs[i].size, 1e-6)
                compare(blobs[i].width, blobs[i].height)
            }

            // The head leans them while tracking runs, and only then.
            AnimationClock.seconds = 7.5
            const before = blobs.map(b => [b.x, b.y])
            AppState.head_yaw = 10
            AppState.head_pitch = 10
            for (let i = 0; i < 5; ++i)
                compare([blobs[i].x, blobs[i].y], before[i])
            AppState.tracking_running = true
            for (let i = 0; i < 5; ++i) {
                fuzzyCompare(blobs[i].x, before[i][0] - 20, 1e-6)
                fuzzyCompare(blobs[i].y, before[i][1] + 20, 1e-6)
            }
            AppState.tracking_running = false
            for (let i = 0; i < 5; ++i)
                compare([blobs[i].x, blobs[i].y], before[i])
        }

        function test_glow_follows_the_clock() {
            const blob = part("glow3")
            const before = [blob.x, blob.y, blob.width]
            AnimationClock.seconds = 3
            verify(blob.x !== before[0] && blob.y !== before[1] && blob.width !== before[2])
            // By the formula, for orb 3 (anchor (0, 1), drift 320 x 220, phase 2.1, period 13).
            const t = 3, p = 2.1, P = 13
            const k = 1 + 0.25 * Math.sin(1.7 * p + t / (0.6 * P))
            const size = 820 * 0.28 * k
            const cx = 320 * Math.sin(t / P + p) + 0.35 * 320 * Math.sin(t / (0.6 * P) + 1.3 * p)
            const cy = 820 + 220 * Math.cos(t / P + p) + 0.25 * 220 * Math.sin(t / (0.7 * P) + 0.9 * p)
            fuzzyCompare(blob.width, 2.4 * size, 1e-4)
            fuzzyCompare(blob.x, cx - 1.2 * size, 1e-4)
            fuzzyCompare(blob.y, cy - 1.2 * size, 1e-4)
        }

        function test_glow_without_energy_rests_at_its_anchor() {
            AnimationClock.seconds = 5.3
            AppState.tracking_running = true
            AppState.head_yaw = 12
            const blob = createTemporaryObject(blobComponent, scene, {
                area_width: 600, area_height: 400, anchor_x: 0.5, anchor_y: 1, base_size: 100, energy: 0,
                drift_x: 300, drift_y: 200, phase: 0.7, period: 16, colour: "#ff375f" })
            compare(blob.size, 100)
            compare([blob.x, blob.y, blob.width, blob.height], [300 - 120, 400 - 120, 240, 240])

            // A change of energy eases in: the glow starts to move.
            blob.energy = 1
            tryCompare(blob, "animated_energy", 1)
            verify(blob.x !== 180)
        }

        function test_glow_without_a_period_stands_still() {
            const blob = createTemporaryObject(blobComponent, scene, { area_width: 100, area_height: 100,
                                                                       base_size: 10 })
            AnimationClock.seconds = 4
            verify(isFinite(blob.x) && isFinite(blob.y) && isFinite(blob.width))
        }

        function test_overlay_slots() {
            // The dial hint's slot exists while tracking runs, the hint was not
            // seen and no sheet covers the view.
            const hint = part("DialHint")
            compare(hint.active, false)
            apply({ running: true })
            compare(hint.active, true)
            AppState.cameras_open = true
            compare(hint.active, false)
            AppState.cameras_open = false
            AppState.tracking_readying = true
            compare(hint.active, false)

            const menu = part("CameraMenu")
            compare(menu.active, false)
            shell.set("camera_names", ["Desk Cam"])
            compare(menu.active, false)
            shell.set("camera_names", ["Desk Cam", "Laptop"])
            compare(menu.active, true)

            // The waiting message's cell is there while the countdown runs.
            compare(part("WaitingMessage").active, true)
        }
    }
}
