import QtQuick
import QtQuick.Layouts
import QtTest
import Talvor

// The Head Tracking page's EYE TRACKING (BETA), AUTO-CENTER, AUTO-PAUSE and
// PERFORMANCE sections, on the page itself. The page scrolls to a control
// before the pointer touches it.
Item {
    id: scene
    width: 1000
    height: 1200

    Item {
        id: host
        width: 760
        height: 1200
    }

    Component {
        id: pageComponent
        HeadTrackingPage { width: host.width; height: host.height }
    }

    // A hint's text laid out on its own at a given width, to measure it by.
    Component {
        id: measureComponent
        Text {
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }

    TestCase {
        name: "HeadTrackingSections"
        when: windowShown

        property var page: null

        // [section, header, title, card, switch, its flag, its rows in order, hint].
        readonly property var sections: [
            ["EyeTrackingSection", "EyeTrackingHeader", "EYE TRACKING (BETA)", "EyeTrackingCard",
             "EyeTrackingToggle", "eye_tracking", ["EyeMaxOffsetRow", "EyeGainRow", "EyeDwellRow"], ""],
            ["AutoCenterSection", "AutoCenterHeader", "AUTO-CENTER", "AutoCenterCard",
             "AutoCenterToggle", "auto_center", ["AutoCenterAngleRow", "AutoCenterPosRow", "AutoCenterDwellRow"], ""],
            ["AutoPauseSection", "AutoPauseHeader", "AUTO-PAUSE", "AutoPauseCard",
             "AutoPauseToggle", "auto_pause", ["AutoPauseDelayRow"], "AutoPauseHint"],
            ["PerformanceSection", "PerformanceHeader", "PERFORMANCE", "PerformanceCard",
             "FixedFpsToggle", "fixed_fps", ["TargetFpsRow"], "PerformanceHint"],
        ]
        // [row, member, label, minimum, maximum, step].
        readonly property var rows: [
            ["EyeMaxOffsetRow", "eye_max_offset", "Max Offset", 0, 60, 0],
            ["EyeGainRow", "eye_gain", "Gain", 0, 2, 0],
            ["EyeDwellRow", "eye_dwell", "Dwell", 0.05, 1, 0],
            ["AutoCenterAngleRow", "ac_angle", "Angular band", 0, 3, 0],
            ["AutoCenterPosRow", "ac_pos", "Pos band", 0, 0.02, 0],
            ["AutoCenterDwellRow", "ac_dwell", "Dwell", 0, 3, 0],
            ["AutoPauseDelayRow", "auto_pause_delay", "Delay", 15, 300, 5],
            ["TargetFpsRow", "target_fps", "Target FPS", 10, 60, 1],
        ]
        readonly property var allOn: ({ advanced_visible: true, eye_tracking: true, auto_center: true,
                                        auto_pause: true, fixed_fps: true })
        // Every member the sections link.
        readonly property var mirrors: ["eye_tracking", "eye_max_offset", "eye_gain", "eye_dwell", "auto_center",
                                        "ac_angle", "ac_pos", "ac_dwell", "auto_pause", "auto_pause_delay",
                                        "adaptive_fps", "fixed_fps", "target_fps", "direct_datarefs"]
        readonly property string autoPauseHint: "Pauses the simulator after no face is detected for the chosen delay."
        readonly property string performanceHint: "Adaptive FPS lowers the rate when the machine is busy. Fixed FPS locks the tracker to a set rate. Direct DataRefs write head pose straight to X-Plane datarefs."

        function init() {
            failOnWarning(/.*/)
            host.width = 760
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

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
        function topIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).y }
        function leftIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).x }
        function calls() { return shell.calls.map(c => c.callback) }
        function slider(row) { return findChild(part(row), "slider") }
        function readout(row) { return findChild(part(row), "readout").text }
        function values() { return mirrors.map(name => AppState[name]) }
        // Scrolls the page so that the item stands near the viewport's top.
        function reveal(item) {
            const view = part("scrollView")
            view.contentY = Math.max(0, topIn(item, view.contentItem) - 40)
        }
        function click(toggle) {
            const track = findChild(part(toggle), "track")
            reveal(track)
            mouseClick(track)
            settle()
        }
        function press(row, x) {
            const s = slider(row)
            reveal(s)
            mousePress(s, x, 14)
            mouseRelease(s, x, 14)
        }
        // Records `read()` each time the shell is called.
        function watch(read) {
            const seen = []
            const listener = () => seen.push(read())
            shell.callsChanged.connect(listener)
            return { seen: seen, stop: () => shell.callsChanged.disconnect(listener) }
        }
        // The cells of a card, top to bottom: 14 in, 12 apart, as wide as the card less 28.
        function checkCard(card, names) {
            let y = 14
            for (const name of names) {
                const cell = part(name)
                verify(cell !== null, name)
                compare(topIn(cell, card), y, name)
                compare(leftIn(cell, card), 14, name)
                compare(cell.width, card.width - 28, name)
                y += cell.height + 12
            }
            compare(card.height, y - 12 + 14)
        }
        function cardCells(section, on) {
            if (section === "PerformanceSection")
                return on ? ["AdaptiveFpsToggle", "FixedFpsToggle", "TargetFpsRow", "DirectDataRefsToggle"]
                          : ["AdaptiveFpsToggle", "FixedFpsToggle", "DirectDataRefsToggle"]
            const entry = sections.find(s => s[0] === section)
            return [entry[4]].concat(on ? entry[6] : [])
        }
        function measuredHeight(text, width) {
            const probe = createTemporaryObject(measureComponent, scene, { text: text, width: width })
            return probe.height
        }

        function test_advanced_off_shows_none() {
            show({ advanced_visible: false, eye_tracking: true, auto_center: true, auto_pause: true, fixed_fps: true })
            for (const [section, header, , card, toggle, , names, hint] of sections) {
                compare(part(section + "Loader").active, false, section)
                compare(part(section + "Loader").visible, false, section)
                for (const name of [section, header, card, toggle].concat(names, hint ? [hint] : []))
                    compare(part(name), null, name)
            }
            compare(part("AdaptiveFpsToggle"), null)
            compare(part("DirectDataRefsToggle"), null)
            compare(shell.calls.length, 0)
        }

        function test_sections_data() {
            return sections.map(([section, header, title, card, toggle, flag, names, hint]) =>
                ({ tag: section, section: section, header: header, title: title, card: card, toggle: toggle,
                   flag: flag, names: names, hint: hint }))
        }
        // Off and on, by outside writes: the card's cells, its height, and the order of the column.
        function test_sections(data) {
            show({ advanced_visible: true })
            const section = part(data.section)
            const header = part(data.header)
            const card = part(data.card)
            const loader = part(data.section + "Loader")
            compare(header.text, data.title)
            compare(header.font.pixelSize, 12)
            compare(header.font.weight, Font.Medium)
            fuzzyCompare(header.font.letterSpacing, 0.4, 0.01)
            compare(String(header.color), "#99ebebf5")
            compare(header.Accessible.name, data.title)
            compare(header.y, 0)
            compare(String(card.color), "#1c1c1e")
            compare(card.radius, 12)
            compare(card.y, header.height + 6)
            compare(section.height, loader.height)
            compare(part(data.toggle).checked, false)
            for (const name of data.names)
                compare(part(name), null, name)
            checkCard(card, cardCells(data.section, false))
            const offHeight = data.section === "PerformanceSection" ? 145 : 59
            compare(card.height, offHeight)
            const hint = data.hint ? part(data.hint) : null
            if (hint) {
                verify(hint.visible)
                compare(hint.y, card.y + card.height + 6)
                compare(section.height, hint.y + hint.height)
            } else {
                compare(section.height, card.y + card.height)
            }

            AppState[data.flag] = true
            settle()
            compare(part(data.toggle).checked, true)
            checkCard(card, cardCells(data.section, true))
            const R = part(data.names[0]).height
            compare(R, findChild(part(data.names[0]), "titleLine").height + 30)
            compare(card.height, offHeight + data.names.length * (R + 12))
            if (hint) {
                compare(hint.y, card.y + card.height + 6)
                compare(section.height, hint.y + hint.height)
            } else {
                compare(section.height, card.y + card.height)
            }
            compare(section.height, loader.height)

            // The four sections close the column, 22 apart, after the dead zones.
            let above = part("DeadzoneGroupLoader")
            for (const [name] of sections) {
                const next = part(name + "Loader")
                compare(next.y, above.y + above.height + 22, name)
                compare(next.x, 0, name)
                above = next
            }
            compare(part("contentColumn").height, above.y + above.height)

            AppState[data.flag] = false
            settle()
            compare(card.height, offHeight)
            compare(shell.calls.length, 0)
        }

        function test_switch_click_data() {
            return [
                { tag: "eye", toggle: "EyeTrackingToggle", flag: "eye_tracking", names: sections[0][6] },
                { tag: "auto-center", toggle: "AutoCenterToggle", flag: "auto_center", names: sections[1][6] },
                { tag: "auto-pause", toggle: "AutoPauseToggle", flag: "auto_pause", names: sections[2][6] },
                { tag: "direct datarefs", toggle: "DirectDataRefsToggle", flag: "direct_datarefs", names: [] },
            ]
        }
        // One report per click, after the flag holds its new value; nothing else changes.
        function test_switch_click(data) {
            show({ advanced_visible: true })
            const before = values()
            for (const on of [true, false]) {
                shell.clear()
                const watcher = watch(() => AppState[data.flag])
                click(data.toggle)
                watcher.stop()
                compare(calls(), ["settings_changed"])
                compare(watcher.seen, [on])
                compare(AppState[data.flag], on)
                compare(part(data.toggle).checked, on)
                for (const name of data.names)
                    compare(part(name) !== null, on, name)
                const now = values()
                mirrors.forEach((name, i) => {
                    if (name !== data.flag)
                        compare(now[i], before[i], name)
                })
            }
        }

        function test_outside_writes_fire_nothing_and_rows_come_back() {
            show({ advanced_visible: true })
            AppState.eye_tracking = true
            AppState.auto_center = true
            AppState.auto_pause = true
            AppState.fixed_fps = true
            AppState.direct_datarefs = true
            settle()
            for (const [name] of rows)
                verify(part(name) !== null, name)
            compare(part("DirectDataRefsToggle").checked, true)
            compare(AppState.adaptive_fps, true)
            compare(part("AdaptiveFpsToggle").checked, true)
            press("EyeGainRow", 11)
            press("AutoCenterDwellRow", 681)
            compare([AppState.eye_gain, AppState.ac_dwell], [0, 3])
            shell.clear()

            for (const flag of ["eye_tracking", "auto_center", "auto_pause", "fixed_fps"])
                AppState[flag] = false
            settle()
            for (const [name] of rows)
                compare(part(name), null, name)
            // Changed while hidden.
            AppState.eye_max_offset = 33
            AppState.ac_pos = 0.01
            AppState.auto_pause_delay = 120
            AppState.target_fps = 45
            for (const flag of ["eye_tracking", "auto_center", "auto_pause", "fixed_fps"])
                AppState[flag] = true
            settle()
            const expected = { EyeMaxOffsetRow: "33°", EyeGainRow: "0.00", EyeDwellRow: "0.15 s",
                               AutoCenterAngleRow: "0.70°", AutoCenterPosRow: "0.0100 m", AutoCenterDwellRow: "3.0 s",
                               AutoPauseDelayRow: "120s", TargetFpsRow: "45 Hz" }
            for (const name in expected)
                compare(readout(name), expected[name], name)
            compare(slider("EyeMaxOffsetRow").value, 33)
            compare(slider("AutoCenterPosRow").value, Math.fround(0.01))
            compare(slider("TargetFpsRow").value, 45)
            compare(shell.calls.length, 0)
        }

        function test_rows_data() {
            return rows.map(([name, member, label, minimum, maximum, step]) =>
                ({ tag: name, name: name, member: member, label: label, minimum: minimum, maximum: maximum, step: step }))
        }
        function test_rows(data) {
            show(allOn)
            const row = part(data.name)
            const s = slider(data.name)
            compare(findChild(row, "label").text, data.label)
            compare(findChild(row, "label").Accessible.name, data.label)
            compare([s.minimum, s.maximum, s.step], [data.minimum, data.maximum, data.step])
            const value = findChild(row, "readout")
            compare(value.font.family, "Menlo")
            compare(value.Accessible.name, value.text)
            compare(row.opacity, 1)
        }

        function test_readouts_data() {
            return [
                { tag: "defaults", state: {}, expected: {
                    EyeMaxOffsetRow: "20°", EyeGainRow: "2.00", EyeDwellRow: "0.15 s", AutoCenterAngleRow: "0.70°",
                    AutoCenterPosRow: "0.0025 m", AutoCenterDwellRow: "1.0 s", AutoPauseDelayRow: "60s",
                    TargetFpsRow: "30 Hz" }, right: [], left: [] },
                { tag: "max offset 42.4", state: { eye_max_offset: 42.4 }, expected: { EyeMaxOffsetRow: "42°" },
                  right: [], left: [] },
                { tag: "past the right end", state: { ac_pos: 0.035, ac_angle: 4.5, eye_dwell: 2 },
                  expected: { AutoCenterPosRow: "0.0350 m", AutoCenterAngleRow: "4.50°", EyeDwellRow: "2.00 s" },
                  right: ["AutoCenterPosRow", "AutoCenterAngleRow", "EyeDwellRow"], left: [] },
                { tag: "delay off the grid", state: { auto_pause_delay: 62 }, expected: { AutoPauseDelayRow: "62s" },
                  right: [], left: [] },
                { tag: "target fps 24.6", state: { target_fps: 24.6 }, expected: { TargetFpsRow: "25 Hz" },
                  right: [], left: [] },
                { tag: "target fps 8.2", state: { target_fps: 8.2 }, expected: { TargetFpsRow: "8 Hz" },
                  right: [], left: ["TargetFpsRow"] },
            ]
        }
        // Shown as held, and nothing written back or reported.
        function test_readouts(data) {
            const written = []
            const listeners = mirrors.map(name => {
                const listener = () => written.push(name)
                AppState[name + "Changed"].connect(listener)
                return listener
            })
            for (const name in data.state)
                AppState[name] = data.state[name]
            for (const name in allOn)
                AppState[name] = allOn[name]
            written.length = 0
            show({})
            for (const name in data.expected)
                compare(readout(name), data.expected[name], name)
            for (const name of data.right) {
                compare(findChild(slider(name), "handle").x, slider(name).width - 22, name)
                compare(findChild(slider(name), "fill").width, slider(name).width, name)
            }
            for (const name of data.left) {
                compare(findChild(slider(name), "handle").x, 0, name)
                compare(findChild(slider(name), "fill").width, 0, name)
            }
            mirrors.forEach((name, i) => AppState[name + "Changed"].disconnect(listeners[i]))
            compare(written, [])
            for (const name in data.state)
                compare(AppState[name], Math.fround(data.state[name]), name)
            compare(shell.calls.length, 0)
        }

        function test_press_data() {
            // On a 692 px row the run is 11..681.
            return [
                { tag: "eye dwell left edge", row: "EyeDwellRow", member: "eye_dwell", x: 0, value: 0.05 },
                { tag: "eye dwell 681", row: "EyeDwellRow", member: "eye_dwell", x: 681, value: 1 },
                { tag: "auto-center dwell left edge", row: "AutoCenterDwellRow", member: "ac_dwell", x: 0, value: 0 },
                { tag: "auto-center dwell middle", row: "AutoCenterDwellRow", member: "ac_dwell", x: 346, value: 1.5 },
                { tag: "max offset 681", row: "EyeMaxOffsetRow", member: "eye_max_offset", x: 681, value: 60 },
                { tag: "gain middle", row: "EyeGainRow", member: "eye_gain", x: 346, value: 1 },
                { tag: "pos band right edge", row: "AutoCenterPosRow", member: "ac_pos", x: 691, value: 0.02 },
                { tag: "angular band 11", row: "AutoCenterAngleRow", member: "ac_angle", x: 11, value: 0 },
                { tag: "delay left edge", row: "AutoPauseDelayRow", member: "auto_pause_delay", x: 0, value: 15 },
                { tag: "delay 100", row: "AutoPauseDelayRow", member: "auto_pause_delay", x: 100, value: 55 },
                { tag: "delay middle", row: "AutoPauseDelayRow", member: "auto_pause_delay", x: 346, value: 160 },
                { tag: "delay right edge", row: "AutoPauseDelayRow", member: "auto_pause_delay", x: 691, value: 300 },
                { tag: "target fps left edge", row: "TargetFpsRow", member: "target_fps", x: 0, value: 10 },
                { tag: "target fps 100", row: "TargetFpsRow", member: "target_fps", x: 100, value: 17 },
                { tag: "target fps right edge", row: "TargetFpsRow", member: "target_fps", x: 691, value: 60 },
                // On the value the setting already holds (the default 30): still reported.
                { tag: "target fps on its value", row: "TargetFpsRow", member: "target_fps", x: 279, value: 30 },
                { tag: "delay on its value", row: "AutoPauseDelayRow", member: "auto_pause_delay", x: 117,
                  value: 60 },
            ]
        }
        function test_press(data) {
            show(allOn, 760)
            compare(slider(data.row).width, 692)
            const watcher = watch(() => AppState[data.member])
            press(data.row, data.x)
            watcher.stop()
            compare(AppState[data.member], Math.fround(data.value))
            compare(calls(), ["settings_changed"])
            compare(watcher.seen, [Math.fround(data.value)])
            compare(slider(data.row).value, Math.fround(data.value))
        }

        function test_grid_sweep_data() {
            return [
                { tag: "delay", row: "AutoPauseDelayRow", member: "auto_pause_delay", minimum: 15, maximum: 300, step: 5 },
                { tag: "target fps", row: "TargetFpsRow", member: "target_fps", minimum: 10, maximum: 60, step: 1 },
            ]
        }
        // A drag across the whole row reports every move and produces exactly the grid.
        function test_grid_sweep(data) {
            show(allOn, 760)
            const s = slider(data.row)
            reveal(s)
            const watcher = watch(() => AppState[data.member])
            mousePress(s, 0, 14)
            for (let x = 1; x < 692; ++x)
                mouseMove(s, x, 14)
            mouseRelease(s, 691, 14)
            watcher.stop()
            compare(watcher.seen.length, 692)
            compare(calls().length, 692)
            const produced = [...new Set(watcher.seen)].sort((a, b) => a - b)
            const grid = []
            for (let v = data.minimum; v <= data.maximum; v += data.step)
                grid.push(v)
            compare(produced, grid)
        }

        function test_target_fps_on_a_narrower_page() {
            show(allOn, 650)
            compare(slider("TargetFpsRow").width, 582)
            press("TargetFpsRow", 151)
            // 22.5 rounds up.
            compare(AppState.target_fps, 23)
            compare(readout("TargetFpsRow"), "23 Hz")
            compare(calls(), ["settings_changed"])
        }

        function test_rate_modes_data() {
            const cases = []
            for (const adaptive of [false, true]) {
                for (const fixed of [false, true]) {
                    for (const clicked of ["adaptive", "fixed"]) {
                        let a = adaptive
                        let f = fixed
                        if (clicked === "adaptive") {
                            a = !a
                            if (a)
                                f = false
                        } else {
                            f = !f
                            if (f)
                                a = false
                        }
                        cases.push({ tag: `adaptive ${adaptive}, fixed ${fixed}: click ${clicked}`, adaptive: adaptive,
                                     fixed: fixed, clicked: clicked, a: a, f: f })
                    }
                }
            }
            return cases
        }
        function test_rate_modes(data) {
            show({ advanced_visible: true, adaptive_fps: data.adaptive, fixed_fps: data.fixed, target_fps: 40 })
            compare(part("TargetFpsRow") !== null, data.fixed)
            const watcher = watch(() => [AppState.adaptive_fps, AppState.fixed_fps])
            click(data.clicked === "adaptive" ? "AdaptiveFpsToggle" : "FixedFpsToggle")
            watcher.stop()
            compare(calls(), ["settings_changed"])
            compare(watcher.seen, [[data.a, data.f]])
            compare([AppState.adaptive_fps, AppState.fixed_fps], [data.a, data.f])
            compare([part("AdaptiveFpsToggle").checked, part("FixedFpsToggle").checked], [data.a, data.f])
            const row = part("TargetFpsRow")
            compare(row !== null, data.f)
            if (row) {
                compare(readout("TargetFpsRow"), "40 Hz")
                checkCard(part("PerformanceCard"), cardCells("PerformanceSection", true))
            }
            compare(AppState.target_fps, 40)
            compare(AppState.direct_datarefs, false)
        }

        function test_direct_datarefs_leaves_the_rate_modes() {
            show({ advanced_visible: true, adaptive_fps: true, fixed_fps: true })
            for (const on of [true, false]) {
                shell.clear()
                click("DirectDataRefsToggle")
                compare(calls(), ["settings_changed"])
                compare([AppState.direct_datarefs, AppState.adaptive_fps, AppState.fixed_fps], [on, true, true])
                verify(part("TargetFpsRow") !== null)
            }
        }

        // As a settings file can hold them: shown as they are, and left so.
        function test_both_rate_flags_from_outside() {
            show({ advanced_visible: true })
            AppState.adaptive_fps = true
            AppState.fixed_fps = true
            AppState.target_fps = 8.2
            settle()
            compare(part("AdaptiveFpsToggle").checked, true)
            compare(part("FixedFpsToggle").checked, true)
            compare(readout("TargetFpsRow"), "8 Hz")
            compare(findChild(slider("TargetFpsRow"), "handle").x, 0)
            compare(shell.calls.length, 0)
            click("AutoPauseToggle")
            compare(calls(), ["settings_changed"])
            compare(AppState.auto_pause, true)
            compare(AppState.target_fps, Math.fround(8.2))
            compare([AppState.adaptive_fps, AppState.fixed_fps], [true, true])
            compare(readout("TargetFpsRow"), "8 Hz")
            // Switching one off leaves the other on.
            shell.clear()
            click("AdaptiveFpsToggle")
            compare(calls(), ["settings_changed"])
            compare([AppState.adaptive_fps, AppState.fixed_fps], [false, true])
        }

        function test_switch_labels() {
            show({ advanced_visible: true })
            const names = { EyeTrackingToggle: "Enable", AutoCenterToggle: "Enable auto-center",
                            AutoPauseToggle: "Enable auto-pause", AdaptiveFpsToggle: "Adaptive FPS",
                            FixedFpsToggle: "Fixed FPS", DirectDataRefsToggle: "Use Direct DataRefs" }
            for (const name in names) {
                const label = findChild(part(name), "label")
                compare(label.text, names[name], name)
                compare(label.Accessible.role, Accessible.StaticText, name)
                compare(label.Accessible.name, names[name], name)
                compare(part(name).height, 31, name)
            }
        }

        function test_widths_data() {
            return [
                { tag: "1000", width: 1000, section: 720, row: 692 },
                { tag: "760", width: 760, section: 720, row: 692 },
                { tag: "540", width: 540, section: 500, row: 472 },
                { tag: "400", width: 400, section: 360, row: 332 },
            ]
        }
        function test_widths(data) {
            show(Object.assign({ direct_datarefs: true }, allOn), data.width)
            for (const [section, header, , card, , , names, hint] of sections) {
                for (const name of [section, header, card].concat(hint ? [hint] : []))
                    compare(part(name).width, data.section, name)
                compare(leftIn(part(section), part("contentColumn")), 0, section)
                for (const name of cardCells(section, true)) {
                    compare(part(name).width, data.row, name)
                    compare(leftIn(part(name), part(card)), 14, name)
                }
                for (const name of names)
                    compare(slider(name).width, data.row, name)
            }
            // Each hint is its text wrapped at the section's width.
            for (const [name, text] of [["AutoPauseHint", autoPauseHint], ["PerformanceHint", performanceHint]]) {
                compare(part(name).text, text, name)
                compare(part(name).Accessible.name, text, name)
                compare(String(part(name).color), "#99ebebf5", name)
                compare(part(name).height, measuredHeight(text, data.section), name)
            }
            // What the hints take moves what follows them.
            const autoPause = part("AutoPauseSectionLoader")
            const performance = part("PerformanceSectionLoader")
            compare(autoPause.height, part("AutoPauseCard").y + part("AutoPauseCard").height + 6
                                      + part("AutoPauseHint").height)
            compare(performance.y, autoPause.y + autoPause.height + 22)
            compare(part("contentColumn").height,
                    performance.y + part("PerformanceHint").y + part("PerformanceHint").height)
        }

        function test_a_narrow_page_wraps_the_hints_further() {
            show({ advanced_visible: true }, 760)
            const lines = part("PerformanceHint").lineCount
            const hintHeight = part("PerformanceHint").height
            const performanceTop = part("PerformanceSectionLoader").y - part("AutoPauseSectionLoader").y
            const autoPauseHint = part("AutoPauseHint").height
            host.width = 400
            settle()
            verify(part("PerformanceHint").lineCount > lines)
            verify(part("PerformanceHint").height > hintHeight)
            compare(part("PerformanceSectionLoader").y - part("AutoPauseSectionLoader").y,
                    performanceTop + part("AutoPauseHint").height - autoPauseHint)
            compare(part("PerformanceSection").height,
                    part("PerformanceHint").y + part("PerformanceHint").height)
        }

        function test_a_wide_readout_widens_the_column() {
            show({ advanced_visible: true, eye_tracking: true, eye_max_offset: 1e30 }, 250)
            const section = part("EyeTrackingSection")
            const row = part("EyeMaxOffsetRow")
            compare(section.Layout.minimumWidth, row.Layout.minimumWidth + 28)
            verify(section.Layout.minimumWidth > 250)
            verify(part("scrollView").contentWidth >= section.Layout.minimumWidth)
            AppState.eye_max_offset = 20
            settle()
            verify(section.Layout.minimumWidth < 250)
        }
    }
}
