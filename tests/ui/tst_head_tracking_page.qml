import QtQuick
import QtQuick.Layouts
import QtTest
import Talvor

// TestCase itself is invisible; the page lives in this scene, in a host item
// as wide as each test needs, tall enough to show the whole column.
Item {
    id: scene
    width: 1000
    height: 1900

    Item {
        id: host
        width: 760
        height: 1900
    }

    Component {
        id: pageComponent
        HeadTrackingPage { width: host.width; height: host.height }
    }

    TestCase {
        name: "HeadTrackingPage"
        when: windowShown

        property var page: null

        // Everything the page reads or links.
        readonly property var members: [
            "advanced_visible", "smooth_transitions", "pause_on_interaction", "intervention",
            "glance_sensitivity", "glance_mode", "glance_active", "transition_speed", "angular_scale",
            "position_scale", "sens_yaw", "sens_pitch", "sens_roll", "smoothing", "gamma", "max_yaw",
            "max_pitch", "camera_anim_speed", "settings_page",
        ]
        readonly property string glanceHint: "Snaps your viewpoint to fixed positions derived from the Max Yaw and Max Pitch ranges. Intervention scales the whole tracker: 1.00 leaves your tuned settings as they are. Both are also on the START button's dial, and are remembered per aircraft."
        readonly property string smoothHint: "Left = calmer, right = snappier."
        readonly property string instantHint: "Camera follows your head instantly with no extra transition smoothing."

        function init() {
            failOnWarning(/.*/)
            host.width = 760
            host.height = 1900
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        // Sets AppState members, then builds a fresh page and lets its layouts settle.
        function show(state, width) {
            if (width !== undefined)
                host.width = width
            for (const name in state)
                AppState[name] = state[name]
            page = createTemporaryObject(pageComponent, host)
            verify(page !== null)
            settle()
            return page
        }
        function allItems(item) {
            let out = [item]
            for (let i = 0; i < item.children.length; ++i)
                out = out.concat(allItems(item.children[i]))
            return out
        }
        function settle() {
            tryVerify(() => allItems(page).every(item => !isPolishScheduled(item)), 5000, "layouts settled")
        }
        function part(name) { return findChild(page, name) }
        function column() { return part("contentColumn") }
        function topIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).y }
        function leftIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).x }
        function calls() { return shell.calls.map(c => c.callback) }
        function fires() { return calls().filter(c => c === "settings_changed").length }
        function slider(row) { return findChild(part(row), "slider") }
        function readout(row) { return findChild(part(row), "readout").text }
        function press(item, x) {
            mousePress(item, x, 14)
            mouseRelease(item, x, 14)
        }
        function clickTrack(toggle) { mouseClick(toggle, toggle.width - 25, 15) }
        // The cells of a layout that take room, top to bottom.
        function presentCells(layout) {
            const cells = []
            for (let i = 0; i < layout.children.length; ++i) {
                if (layout.children[i].visible)
                    cells.push(layout.children[i])
            }
            return cells.sort((a, b) => a.y - b.y)
        }

        function test_building_fires_and_writes_nothing() {
            const state = { intervention: 1.25, advanced_visible: true, smooth_transitions: true,
                            angular_scale: 25, glance_mode: 7, glance_sensitivity: 0.1, sens_roll: 400 }
            for (const name in state)
                AppState[name] = state[name]
            const changed = []
            const listeners = members.map(name => {
                const listener = () => changed.push(name)
                AppState[name + "Changed"].connect(listener)
                return listener
            })
            show({})
            verify(part("InterventionNote") !== null)
            verify(part("PositionScaleRow") !== null)
            members.forEach((name, i) => AppState[name + "Changed"].disconnect(listeners[i]))
            compare(changed, [])
            compare(shell.calls.length, 0)
            compare(AppState.angular_scale, 25)
            compare(AppState.glance_mode, 7)
            compare(AppState.sens_roll, 400)
        }

        function test_coming_back_rebuilds_at_the_top_with_current_values() {
            show({}, 760)
            const scroll = part("scrollView")
            compare(scroll.contentY, 0)
            host.height = 400
            settle()
            verify(scroll.contentHeight > 400)
            scroll.contentY = 300
            page.destroy()
            tryVerify(() => findChild(host, "scrollView") === null)
            AppState.sens_yaw = 42
            AppState.smooth_transitions = false
            show({})
            compare(part("scrollView").contentY, 0)
            compare(readout("YawSensitivityRow"), "42.0 °/rad")
            compare(slider("YawSensitivityRow").value, 42)
            verify(!part("SmoothTransitionsToggle").checked)
            compare(part("TransitionSpeedRow"), null)
            compare(shell.calls.length, 0)
        }

        function test_conditional_rows_data() {
            return [
                { tag: "smooth off, advanced off", smooth: false, advanced: false,
                  responsiveness: ["SmoothTransitionsToggle"],
                  pov: ["YawSensitivityRow", "PitchSensitivityRow"], hint: instantHint },
                { tag: "smooth on, advanced off", smooth: true, advanced: false,
                  responsiveness: ["SmoothTransitionsToggle", "TransitionSpeedRow"],
                  pov: ["YawSensitivityRow", "PitchSensitivityRow"], hint: smoothHint },
                { tag: "smooth off, advanced on", smooth: false, advanced: true,
                  responsiveness: ["SmoothTransitionsToggle"],
                  pov: ["YawSensitivityRow", "PitchSensitivityRow", "RollSensitivityRow", "SmoothingRow", "PovGammaRow"],
                  hint: instantHint },
                { tag: "smooth on, advanced on", smooth: true, advanced: true,
                  responsiveness: ["SmoothTransitionsToggle", "TransitionSpeedRow", "AngularScaleRow", "PositionScaleRow"],
                  pov: ["YawSensitivityRow", "PitchSensitivityRow", "RollSensitivityRow", "SmoothingRow", "PovGammaRow"],
                  hint: smoothHint },
            ]
        }
        function test_conditional_rows(data) {
            show({ smooth_transitions: data.smooth, advanced_visible: data.advanced })
            const allResponsiveness = ["SmoothTransitionsToggle", "TransitionSpeedRow", "AngularScaleRow", "PositionScaleRow"]
            const allPov = ["YawSensitivityRow", "PitchSensitivityRow", "RollSensitivityRow", "SmoothingRow", "PovGammaRow"]
            for (const [card, all, expected] of [["responsivenessCard", allResponsiveness, data.responsiveness],
                                                 ["povSensitivityCard", allPov, data.pov]]) {
                const present = all.filter(name => part(name) !== null)
                compare(present, expected, card)
                // In this order, 12 apart, each at x 14.
                const cardItem = part(card)
                let y = 14
                for (const name of present) {
                    const row = part(name)
                    compare(topIn(row, cardItem), y, name)
                    compare(leftIn(row, cardItem), 14, name)
                    y += row.height + 12
                }
                compare(cardItem.height, y - 12 + 14, card)
            }
            compare(part("ResponsivenessHint").text, data.hint)
            compare(page.responsiveness_hint, data.hint)
            verify(part("ResponsivenessHint").visible)
            const blocks = ["MaxRollRow", "PositionGroup", "DeadzoneGroup", "EyeTrackingSection",
                            "AutoCenterSection", "AutoPauseSection", "PerformanceSection"]
            for (const name of blocks)
                compare(part(name) !== null, data.advanced, name)
            compare(shell.calls.length, 0)
        }

        function test_switching_rows_on_and_off_keeps_no_gaps() {
            show({ smooth_transitions: false, advanced_visible: false })
            const card = part("responsivenessCard")
            const base = card.height
            AppState.smooth_transitions = true
            settle()
            const speed = part("TransitionSpeedRow")
            compare(card.height, base + speed.height + 12)
            compare(part("ResponsivenessHint").text, smoothHint)
            AppState.advanced_visible = true
            settle()
            compare(card.height, base + 3 * (speed.height + 12))
            AppState.smooth_transitions = false
            settle()
            compare(card.height, base)
            compare(part("AngularScaleRow"), null)
            compare(part("ResponsivenessHint").text, instantHint)
            compare(shell.calls.length, 0)
        }

        function test_readouts_at_the_defaults() {
            show({ advanced_visible: true })
            const expected = {
                InterventionRow: "1.00", GlanceSensitivityRow: "1.00", YawSensitivityRow: "80.0 °/rad",
                PitchSensitivityRow: "60.0 °/rad", MaxYawRow: "45.0°", MaxPitchRow: "45.0°",
                CameraGlideRow: "0.60s", TransitionSpeedRow: "0.25s", AngularScaleRow: "6.0°",
                PositionScaleRow: "12.0 cm", RollSensitivityRow: "0.0 °/rad", SmoothingRow: "1.20",
                PovGammaRow: "1.00",
            }
            for (const name in expected) {
                compare(readout(name), expected[name], name)
                const row = part(name)
                const label = findChild(row, "label")
                compare(label.font.pixelSize, 15)
                compare(String(label.color), "#ffffff")
                const value = findChild(row, "readout")
                compare(value.font.family, "Menlo")
                compare(value.font.pixelSize, 15)
                compare(String(value.color), "#99ebebf5")
                compare(value.Accessible.role, Accessible.StaticText)
                compare(value.Accessible.name, expected[name])
                compare(label.Accessible.name, label.text)
                // Label at the left, read-out flush right, the slider 2 below, 28 high.
                compare(label.x, 0)
                compare(value.mapToItem(row, 0, 0).x + value.width, row.width)
                const s = slider(name)
                compare(s.height, 28)
                compare(s.width, row.width)
                compare(s.mapToItem(row, 0, 0).y, findChild(row, "titleLine").height + 2)
                compare(row.height, findChild(row, "titleLine").height + 30)
                compare(row.opacity, name === "GlanceSensitivityRow" ? 0.4 : 1)
            }
            const labels = {
                InterventionRow: "Intervention", GlanceSensitivityRow: "Glance Sensitivity",
                YawSensitivityRow: "Yaw sensitivity", PitchSensitivityRow: "Pitch sensitivity",
                MaxYawRow: "Max Yaw", MaxPitchRow: "Max Pitch", CameraGlideRow: "Saved Camera Glide",
                TransitionSpeedRow: "Transition Speed", AngularScaleRow: "Angular Scale",
                PositionScaleRow: "Position Scale", RollSensitivityRow: "Roll sensitivity",
                SmoothingRow: "Smoothing", PovGammaRow: "Response gamma",
            }
            for (const name in labels)
                compare(findChild(part(name), "label").text, labels[name], name)
            // Ranges and steps.
            const ranges = {
                InterventionRow: [0.4, 2, 0.05], GlanceSensitivityRow: [0.5, 2, 0.05], YawSensitivityRow: [0, 150, 0],
                PitchSensitivityRow: [0, 150, 0], MaxYawRow: [0, 180, 0], MaxPitchRow: [0, 180, 0],
                CameraGlideRow: [0.1, 1.5, 0], TransitionSpeedRow: [0, 1, 0], AngularScaleRow: [3, 18, 0],
                PositionScaleRow: [8, 25, 0], RollSensitivityRow: [0, 150, 0], SmoothingRow: [0, 2, 0],
                PovGammaRow: [0.3, 2, 0],
            }
            for (const name in ranges) {
                const s = slider(name)
                compare([s.minimum, s.maximum, s.step], ranges[name], name)
            }
        }

        function test_readouts_round_without_touching_the_value() {
            show({ advanced_visible: true, transition_speed: 0.6849, angular_scale: 20 })
            compare(readout("TransitionSpeedRow"), "0.68s")
            compare(AppState.transition_speed, Math.fround(0.6849))
            // Beyond the range: shown as it is, the handle at the right end.
            compare(readout("AngularScaleRow"), "20.0°")
            const s = slider("AngularScaleRow")
            compare(findChild(s, "handle").x, s.width - 22)
            compare(AppState.angular_scale, 20)
            compare(shell.calls.length, 0)
            // Outside writes follow at once and fire nothing.
            AppState.transition_speed = 0.5
            compare(readout("TransitionSpeedRow"), "0.50s")
            compare(slider("TransitionSpeedRow").value, 0.5)
            compare(shell.calls.length, 0)
        }

        function test_press_and_drag_write_then_fire() {
            show({})
            const row = part("InterventionRow")
            const s = slider("InterventionRow")
            const seen = []
            row.changed.connect(v => seen.push([v, AppState.intervention]))
            // 0.3 of the run is 0.88, on the 0.05 grid 0.90.
            press(s, 11 + 0.3 * (s.width - 22))
            compare(AppState.intervention, Math.fround(0.9))
            compare(readout("InterventionRow"), "0.90")
            compare(calls(), ["settings_changed"])
            compare(seen, [[Math.fround(0.9), Math.fround(0.9)]])

            shell.clear()
            const yaw = slider("YawSensitivityRow")
            mousePress(yaw, 100, 14)
            mouseMove(yaw, 200, 14)
            mouseMove(yaw, 300, 14)
            mouseRelease(yaw, 300, 14)
            compare(calls(), ["settings_changed", "settings_changed", "settings_changed"])
            compare(AppState.sens_yaw, Math.fround(150 * (300 - 11) / (yaw.width - 22)))
            compare(readout("YawSensitivityRow"), AppState.sens_yaw.toFixed(1) + " °/rad")
        }

        function test_glance_sensitivity_fires_only_while_glance_is_on() {
            show({ glance_active: false })
            const row = part("GlanceSensitivityRow")
            const s = slider("GlanceSensitivityRow")
            compare(row.opacity, 0.4)
            press(s, s.width - 11)
            compare(AppState.glance_sensitivity, 2)
            compare(readout("GlanceSensitivityRow"), "2.00")
            compare(shell.calls.length, 0)
            AppState.glance_active = true
            compare(row.opacity, 1)
            press(s, 11)
            compare(AppState.glance_sensitivity, 0.5)
            compare(calls(), ["settings_changed"])
        }

        function test_switches() {
            show({ smooth_transitions: false, pause_on_interaction: false, advanced_visible: false })
            const cases = [["SmoothTransitionsToggle", "smooth_transitions", 1],
                           ["PauseOnInteractionToggle", "pause_on_interaction", 1],
                           ["AdvancedSettingsToggle", "advanced_visible", 0]]
            for (const [name, member, perClick] of cases) {
                shell.clear()
                const toggle = part(name)
                // The label does nothing.
                mouseClick(toggle, 10, 15)
                compare(AppState[member], false, name)
                clickTrack(toggle)
                compare(AppState[member], true, name)
                compare(fires(), perClick, name)
                clickTrack(toggle)
                compare(AppState[member], false, name)
                compare(fires(), 2 * perClick, name)
                compare(shell.calls.length, 2 * perClick, name)
                // An outside write moves the switch and fires nothing.
                AppState[member] = true
                verify(toggle.checked, name)
                AppState[member] = false
                verify(!toggle.checked, name)
                compare(shell.calls.length, 2 * perClick, name)
            }
            compare(part("SmoothTransitionsToggle").text, "Smooth transitions")
            compare(part("PauseOnInteractionToggle").text, "Pause Tracker on Interaction")
            compare(part("AdvancedSettingsToggle").text, "Advanced settings")
        }

        function test_note_condition_data() {
            return [
                { tag: "1", value: 1, text: "" },
                { tag: "1.0005", value: 1.0005, text: "" },
                { tag: "0.9995", value: 0.9995, text: "" },
                { tag: "1.002", value: 1.002, text: "1.00" },
                { tag: "0.998", value: 0.998, text: "1.00" },
                { tag: "0.45", value: 0.45, text: "0.45" },
                { tag: "0.4", value: 0.4, text: "0.40" },
                { tag: "2", value: 2, text: "2.00" },
            ]
        }
        function test_note_condition(data) {
            show({ intervention: data.value })
            const note = part("InterventionNote")
            if (data.text === "") {
                compare(note, null)
                compare(presentCells(column())[0].objectName, "AdvancedSettingsCard")
                return
            }
            verify(note !== null)
            const text = findChild(note, "text")
            compare(text.text, "Intervention is \u00D7" + data.text + " on the dial: the values below are scaled by it.")
            compare(text.Accessible.name, text.text)
            compare(text.font.pixelSize, 13)
            compare(String(text.color), "#ffd60a")
            compare(presentCells(column())[0].objectName, "InterventionNoteLoader")
        }

        function test_note_reset_and_layout() {
            show({ intervention: 1.25 })
            const note = part("InterventionNote")
            const button = findChild(note, "resetButton")
            compare(button.text, "Reset")
            verify(!button.primary)
            compare(button.height, 32)
            compare(button.y, 0)
            compare(button.x + button.width, note.width)
            compare(findChild(note, "text").width, note.width - 10 - button.width)
            compare(note.width, 720)
            const card = part("AdvancedSettingsCard")
            const cardTop = topIn(card, column())
            compare(cardTop, note.height + 22)
            const interactionsTop = topIn(part("InteractionsSection"), column())

            mouseClick(button)
            compare(AppState.intervention, 1.0)
            compare(calls(), ["settings_changed"])
            settle()
            compare(part("InterventionNote"), null)
            compare(topIn(card, column()), 0)
            compare(topIn(part("InteractionsSection"), column()), interactionsTop - cardTop)
        }

        function test_note_wraps_on_a_narrow_page() {
            show({ intervention: 1.5 }, 300)
            const note = part("InterventionNote")
            const text = findChild(note, "text")
            const button = findChild(note, "resetButton")
            verify(text.lineCount > 1)
            compare(note.height, text.height)
            verify(note.height > 32)
            verify(button.width >= 40)
            compare(button.height, 32)
            compare(button.y, 0)
        }

        function test_glance_buttons() {
            show({ glance_mode: 2 })
            const texts = ["Standard (3)", "Lateral (5)", "Grid (9)", "Grid (11)"]
            const button = i => part("GlanceModeButton" + i)
            for (let i = 0; i < 4; ++i) {
                compare(button(i).text, texts[i])
                compare(button(i).index, i)
                compare(button(i).primary, i === 2, texts[i])
                compare(String(findChild(button(i), "background").color), i === 2 ? "#ee6600" : "#2c2c2e")
            }
            mouseClick(button(1))
            compare(AppState.glance_mode, 1)
            compare(calls(), ["settings_changed"])
            verify(button(1).primary && !button(2).primary)
            mouseClick(button(1))
            compare(AppState.glance_mode, 1)
            compare(calls(), ["settings_changed", "settings_changed"])

            shell.clear()
            AppState.glance_mode = 7
            for (let i = 0; i < 4; ++i)
                verify(!button(i).primary)
            AppState.glance_mode = 3
            verify(button(3).primary && !button(1).primary)
            compare(shell.calls.length, 0)
            mouseClick(button(0))
            compare(AppState.glance_mode, 0)
            compare(calls(), ["settings_changed"])
        }

        function test_glance_row_layout_data() {
            return [{ tag: "760", width: 760 }, { tag: "600", width: 600 }, { tag: "250", width: 250 }]
        }
        function test_glance_row_layout(data) {
            show({}, data.width)
            const row = part("GlanceModeRow")
            const caption = part("glanceModeCaption")
            compare(caption.text, "Glance Mode")
            compare(caption.x, 0)
            compare(caption.height, row.height)
            compare(row.height, 32)
            let right = row.width
            for (let i = 3; i >= 0; --i) {
                const b = part("GlanceModeButton" + i)
                verify(b.width >= 40, "button " + i + " is " + b.width)
                compare(b.height, 32)
                compare(b.y, 0)
                compare(b.x + b.width, right)
                // Layouts round to whole pixels.
                if (data.width >= 600)
                    fuzzyCompare(b.width, b.implicitWidth, 1)
                right = b.x - 6
            }
            verify(right >= caption.width - 1e-9)
        }

        function test_geometry_data() {
            return [
                { tag: "1000", width: 1000, page: 760, column: 720, row: 692 },
                { tag: "760", width: 760, page: 760, column: 720, row: 692 },
                { tag: "600", width: 600, page: 600, column: 560, row: 532 },
            ]
        }
        function test_geometry(data) {
            show({ smooth_transitions: false, advanced_visible: false }, data.width)
            const scroll = part("scrollView")
            compare(scroll.x, 0)
            compare(scroll.y, 0)
            compare(scroll.width, data.page)
            compare(scroll.height, host.height)
            compare(scroll.contentWidth, data.page)
            const col = column()
            compare(leftIn(col, scroll), 20)
            compare(topIn(col, scroll.contentItem), 12)
            compare(col.width, data.column)
            compare(scroll.contentHeight, col.height + 24)
            // Six cells, 22 apart, each as wide as the column.
            const cells = presentCells(col)
            compare(cells.map(c => c.objectName), ["AdvancedSettingsCard", "ResponsivenessSection", "GlanceSection",
                                                   "PovSensitivitySection", "FieldOfViewSection", "InteractionsSection"])
            let y = 0
            for (const cell of cells) {
                compare(cell.y, y, cell.objectName)
                compare(cell.x, 0)
                compare(cell.width, data.column)
                y += cell.height + 22
            }
            compare(col.height, y - 22)
            // Sections: header, card, hint, 6 apart.
            const section = part("ResponsivenessSection")
            const parts = presentCells(section)
            compare(parts.map(p => p.objectName), ["ResponsivenessHeader", "responsivenessCard", "ResponsivenessHint"])
            y = 0
            for (const p of parts) {
                compare(p.y, y, p.objectName)
                compare(p.width, data.column)
                y += p.height + 6
            }
            const toggle = part("SmoothTransitionsToggle")
            compare(toggle.height, 31)
            compare(part("responsivenessCard").height, toggle.height + 28)
            // Every row 14 inside its card.
            for (const name of ["AdvancedSettingsToggle", "advancedDescription", "SmoothTransitionsToggle",
                                "GlanceModeRow", "InterventionRow", "GlanceSensitivityRow", "YawSensitivityRow",
                                "PitchSensitivityRow", "MaxYawRow", "MaxPitchRow", "PauseOnInteractionToggle",
                                "CameraGlideRow"]) {
                const item = part(name)
                compare(item.width, data.row, name)
                // The card holds its rows in a column.
                compare(leftIn(item, item.parent.parent), 14, name)
            }
            compare(topIn(part("AdvancedSettingsToggle"), part("advancedCard")), 14)
            // Switch tracks at the rows' right ends.
            compare(findChild(toggle, "track").x, data.row - 51)

            // Advanced rows: each adds its height and 12 to its card.
            const pov = part("povSensitivityCard")
            const fov = part("fieldOfViewCard")
            const povBefore = pov.height
            const fovBefore = fov.height
            AppState.advanced_visible = true
            settle()
            const added = ["RollSensitivityRow", "SmoothingRow", "PovGammaRow"]
                .reduce((sum, name) => sum + part(name).height + 12, 0)
            compare(pov.height, povBefore + added)
            compare(fov.height, fovBefore + part("MaxRollRow").height + 12)
            // The advanced blocks follow the static ones.
            compare(presentCells(col).length, 12)
            compare(presentCells(col)[6].objectName, "PositionGroupLoader")
            compare(presentCells(col)[11].objectName, "PerformanceSectionLoader")
            AppState.advanced_visible = false
            settle()
            compare(pov.height, povBefore)
            compare(fov.height, fovBefore)
            compare(presentCells(col).length, 6)
        }

        function test_narrow_page_scrolls_sideways() {
            show({}, 250)
            const scroll = part("scrollView")
            compare(scroll.width, 250)
            compare(column().width, 210)
            verify(scroll.contentWidth > 250)
            compare(scroll.contentWidth, part("GlanceModeRow").Layout.minimumWidth + 28)
        }

        function test_texts() {
            show({})
            const texts = {
                ResponsivenessHeader: "RESPONSIVENESS", GlanceHeader: "GLANCE", PovSensitivityHeader: "POV SENSITIVITY",
                GlanceHint: glanceHint, PovSensitivityHint: "Higher values make the view turn further for the same head movement.",
                advancedDescription: "Expert options for sensitivity, deadzones, eye tracking, and detailed auto-center.",
            }
            for (const name in texts) {
                const item = part(name)
                compare(item.text, texts[name], name)
                compare(item.Accessible.role, Accessible.StaticText, name)
                compare(item.Accessible.name, texts[name], name)
                compare(item.font.pixelSize, 12, name)
                compare(String(item.color), "#99ebebf5", name)
            }
            const header = part("GlanceHeader")
            compare(header.font.weight, Font.Medium)
            fuzzyCompare(header.font.letterSpacing, 0.4, 0.01)
            compare(header.wrapMode, Text.NoWrap)
            compare(header.elide, Text.ElideNone)
            verify(header.clip)
            const hint = part("GlanceHint")
            compare(hint.wrapMode, Text.WordWrap)
            compare(hint.font.letterSpacing, 0)
            compare(String(part("glanceCard").color), "#1c1c1e")
            compare(part("glanceCard").radius, 12)
        }

        function test_hint_grows_on_a_narrow_page() {
            show({}, 760)
            const hint = part("GlanceHint")
            const section = part("GlanceSection")
            const lines = hint.lineCount
            const height = hint.height
            const sectionHeight = section.height
            host.width = 400
            settle()
            verify(hint.lineCount > lines)
            verify(hint.height > height)
            // The section grows by as much, and what follows starts below it.
            compare(section.height - sectionHeight, hint.height - height)
            compare(hint.y + hint.height, section.height)
            compare(topIn(part("PovSensitivitySection"), column()), topIn(section, column()) + section.height + 22)
            compare(part("GlanceHeader").lineCount, 1)
        }
    }
}
