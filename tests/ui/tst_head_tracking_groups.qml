import QtQuick
import QtQuick.Layouts
import QtTest
import Talvor

// The Head Tracking page's FIELD OF VIEW and INTERACTIONS titles, its Max Roll
// row and its POSITION SENSITIVITY and DEADZONES groups, on the page itself.
Item {
    id: scene
    width: 1000
    height: 2600

    Item {
        id: host
        width: 760
        height: 2600
    }

    Component {
        id: pageComponent
        HeadTrackingPage { width: host.width; height: host.height }
    }

    TestCase {
        name: "HeadTrackingGroups"
        when: windowShown

        property var page: null

        // Every row these parts add: [name, member, label, minimum, maximum, decimals, unit].
        readonly property var rows: [
            ["MaxRollRow", "max_roll", "Max Roll", 0, 60, 1, "°"],
            ["pos_x_row", "pos_x", "Lateral", 0, 1.5, 2, " m"],
            ["pos_y_row", "pos_y", "Vertical", 0, 1.5, 2, " m"],
            ["pos_z_row", "pos_z", "Depth", 0, 1.5, 2, " m"],
            ["pos_gamma_row", "pos_gamma", "Response gamma", 0.3, 1.5, 2, ""],
            ["dz_yaw_row", "dz_yaw", "Yaw", 0, 6, 2, "°"],
            ["dz_pitch_row", "dz_pitch", "Pitch", 0, 6, 2, "°"],
            ["dz_roll_row", "dz_roll", "Roll", 0, 6, 2, "°"],
            ["dz_x_row", "dz_x", "Lateral", 0, 3, 1, " cm"],
            ["dz_y_row", "dz_y", "Vertical", 0, 3, 1, " cm"],
            ["dz_z_row", "dz_z", "Depth", 0, 3, 1, " cm"],
        ]
        readonly property var positionRows: ["pos_x_row", "pos_y_row", "pos_z_row", "pos_gamma_row"]
        readonly property var deadzoneRows: ["dz_yaw_row", "dz_pitch_row", "dz_roll_row", "dz_x_row", "dz_y_row", "dz_z_row"]
        // Every member these rows and the page's own rows beside them link.
        readonly property var mirrors: ["max_yaw", "max_pitch", "max_roll", "camera_anim_speed", "gamma",
                                        "pos_x", "pos_y", "pos_z", "pos_gamma",
                                        "dz_yaw", "dz_pitch", "dz_roll", "dz_x", "dz_y", "dz_z"]

        function init() {
            failOnWarning(/.*/)
            host.width = 760
            host.height = 2600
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
        function column() { return part("contentColumn") }
        function topIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).y }
        function leftIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).x }
        function calls() { return shell.calls.map(c => c.callback) }
        function slider(row) { return findChild(part(row), "slider") }
        function readout(row) { return findChild(part(row), "readout").text }
        function rowHeight() { return part("MaxYawRow").height }
        function press(item, x) {
            mousePress(item, x, 14)
            mouseRelease(item, x, 14)
        }
        function values() { return mirrors.map(name => AppState[name]) }
        // The rows of a card, top to bottom: 14 in, 12 apart, as wide as the card less 28.
        function checkCard(card, names) {
            let y = 14
            for (const name of names) {
                const row = part(name)
                compare(topIn(row, card), y, name)
                compare(leftIn(row, card), 14, name)
                compare(row.width, card.width - 28, name)
                y += row.height + 12
            }
            compare(card.height, y - 12 + 14)
        }

        function test_rows_data() {
            return rows.map(([name, member, label, minimum, maximum, decimals, unit]) =>
                ({ tag: name, name: name, member: member, label: label, minimum: minimum, maximum: maximum,
                   decimals: decimals, unit: unit }))
        }
        function test_rows(data) {
            show({ advanced_visible: true })
            const row = part(data.name)
            verify(row !== null)
            compare(findChild(row, "label").text, data.label)
            const s = slider(data.name)
            compare([s.minimum, s.maximum, s.step], [data.minimum, data.maximum, 0])
            compare(row.opacity, 1)
            compare(readout(data.name), Number(AppState[data.member]).toFixed(data.decimals) + data.unit)
            const value = findChild(row, "readout")
            compare(value.font.family, "Menlo")
            compare(value.Accessible.name, value.text)
            compare(row.height, findChild(row, "titleLine").height + 30)
            // An outside write moves the handle and the read-out and fires nothing.
            AppState[data.member] = data.maximum / 2
            compare(s.value, Math.fround(data.maximum / 2))
            compare(readout(data.name), Number(Math.fround(data.maximum / 2)).toFixed(data.decimals) + data.unit)
            fuzzyCompare(findChild(s, "handle").x, (s.width - 22) * (data.maximum / 2 - data.minimum)
                                                     / (data.maximum - data.minimum), 1e-6)
            compare(shell.calls.length, 0)
        }

        function test_titles() {
            show({ advanced_visible: true })
            const titles = { FieldOfViewHeader: "FIELD OF VIEW", InteractionsHeader: "INTERACTIONS",
                             PositionSensitivityHeader: "POSITION SENSITIVITY", DeadzonesHeader: "DEADZONES" }
            for (const name in titles) {
                const header = part(name)
                compare(header.text, titles[name], name)
                compare(header.font.pixelSize, 12, name)
                compare(header.font.weight, Font.Medium, name)
                compare(String(header.color), "#99ebebf5", name)
                compare(header.lineCount, 1, name)
                compare(header.Accessible.name, titles[name], name)
                compare(header.y, 0, name)
            }
            for (const card of ["positionCard", "deadzoneCard"]) {
                compare(String(part(card).color), "#1c1c1e", card)
                compare(part(card).radius, 12, card)
            }
        }

        function test_advanced_switch_data() {
            return [{ tag: "760", width: 760 }, { tag: "600", width: 600 }]
        }
        function test_advanced_switch(data) {
            show({ advanced_visible: false }, data.width)
            const R = rowHeight()
            const fov = part("fieldOfViewCard")
            const interactions = part("InteractionsSection")
            const interactionsCard = part("interactionsCard")
            const toggle = part("PauseOnInteractionToggle")
            for (const name of ["MaxRollRow", "PositionGroup", "DeadzoneGroup", "PositionSensitivityHeader",
                                "DeadzonesHeader", "pos_x_row", "dz_z_row"])
                compare(part(name), null, name)
            verify(part("FieldOfViewHeader").visible)
            verify(part("InteractionsHeader").visible)
            compare(fov.height, 2 * R + 40)
            compare(interactionsCard.height, toggle.height + R + 40)
            // Measured from the FIELD OF VIEW section: the advanced rows of the cards above move both.
            const fovSection = part("FieldOfViewSection")
            const interactionsTop = topIn(interactions, column()) - topIn(fovSection, column())
            const interactionsHeight = interactions.height
            const columnHeight = column().height

            AppState.advanced_visible = true
            settle()
            compare(topIn(part("MaxRollRow"), fov), topIn(part("MaxPitchRow"), fov) + R + 12)
            compare(part("MaxRollRow").height, R)
            checkCard(fov, ["MaxYawRow", "MaxPitchRow", "MaxRollRow"])
            compare(fov.height, 3 * R + 52)
            // INTERACTIONS moves down and looks the same.
            compare(topIn(interactions, column()) - topIn(fovSection, column()), interactionsTop + R + 12)
            compare(interactions.height, interactionsHeight)
            compare(interactionsCard.height, toggle.height + R + 40)

            const position = part("PositionGroupLoader")
            const deadzone = part("DeadzoneGroupLoader")
            compare(position.y, interactions.y + interactions.height + 22)
            compare(deadzone.y, position.y + position.height + 22)
            for (const [loader, group, header, card, names, extra] of [
                     [position, "PositionGroup", "PositionSensitivityHeader", "positionCard", positionRows, 64],
                     [deadzone, "DeadzoneGroup", "DeadzonesHeader", "deadzoneCard", deadzoneRows, 88]]) {
                const groupItem = part(group)
                const headerItem = part(header)
                const cardItem = part(card)
                compare(loader.x, 0, group)
                compare(loader.width, page.content_width, group)
                compare(groupItem.width, page.content_width, group)
                compare(groupItem.height, loader.height, group)
                compare(headerItem.width, page.content_width, header)
                compare(cardItem.width, page.content_width, card)
                compare(cardItem.x, 0, card)
                compare(cardItem.y, headerItem.height + 6, card)
                compare(cardItem.height, names.length * R + extra, card)
                compare(groupItem.height, headerItem.height + 6 + cardItem.height, group)
                checkCard(cardItem, names)
            }
            compare(shell.calls.length, 0)

            AppState.advanced_visible = false
            settle()
            compare(part("MaxRollRow"), null)
            compare(part("PositionGroup"), null)
            compare(part("DeadzoneGroup"), null)
            compare(fov.height, 2 * R + 40)
            compare(topIn(interactions, column()) - topIn(fovSection, column()), interactionsTop)
            compare(column().height, columnHeight)
            compare(shell.calls.length, 0)
        }

        function test_readouts_data() {
            return [
                { tag: "defaults", state: {}, expected: {
                    MaxRollRow: "15.0°", pos_x_row: "0.45 m", pos_y_row: "0.35 m", pos_z_row: "0.55 m",
                    pos_gamma_row: "0.80", dz_yaw_row: "2.00°", dz_pitch_row: "2.00°", dz_roll_row: "2.00°",
                    dz_x_row: "0.5 cm", dz_y_row: "0.5 cm", dz_z_row: "0.5 cm" }, ends: [] },
                { tag: "max roll 22.5", state: { max_roll: 22.5 }, expected: { MaxRollRow: "22.5°" }, ends: [] },
                { tag: "out of range", state: { max_roll: 75, pos_x: 2, dz_yaw: 8 },
                  expected: { MaxRollRow: "75.0°", pos_x_row: "2.00 m", dz_yaw_row: "8.00°" },
                  ends: ["MaxRollRow", "pos_x_row", "dz_yaw_row"] },
            ]
        }
        function test_readouts(data) {
            const written = []
            const listeners = mirrors.map(name => {
                const listener = () => written.push(name)
                AppState[name + "Changed"].connect(listener)
                return listener
            })
            for (const name in data.state)
                AppState[name] = data.state[name]
            written.length = 0
            show({ advanced_visible: true })
            for (const name in data.expected)
                compare(readout(name), data.expected[name], name)
            for (const name of data.ends) {
                const s = slider(name)
                compare(findChild(s, "handle").x, s.width - 22, name)
                compare(findChild(s, "fill").width, s.width, name)
            }
            mirrors.forEach((name, i) => AppState[name + "Changed"].disconnect(listeners[i]))
            compare(written, [])
            for (const name in data.state)
                compare(AppState[name], data.state[name], name)
            compare(shell.calls.length, 0)
        }

        function test_press_data() {
            // On a 692 px row the run is 11..681.
            return [
                { tag: "yaw left edge", row: "dz_yaw_row", member: "dz_yaw", x: 0, value: 0 },
                { tag: "yaw 11", row: "dz_yaw_row", member: "dz_yaw", x: 11, value: 0 },
                { tag: "yaw middle", row: "dz_yaw_row", member: "dz_yaw", x: 346, value: 3 },
                { tag: "yaw 681", row: "dz_yaw_row", member: "dz_yaw", x: 681, value: 6 },
                { tag: "yaw right edge", row: "dz_yaw_row", member: "dz_yaw", x: 691, value: 6 },
                { tag: "dz lateral 11", row: "dz_x_row", member: "dz_x", x: 11, value: 0 },
                { tag: "dz lateral middle", row: "dz_x_row", member: "dz_x", x: 346, value: 1.5 },
                { tag: "dz lateral 681", row: "dz_x_row", member: "dz_x", x: 681, value: 3 },
                { tag: "pos depth 5", row: "pos_z_row", member: "pos_z", x: 5, value: 0 },
                { tag: "pos depth 681", row: "pos_z_row", member: "pos_z", x: 681, value: 1.5 },
                { tag: "pos depth 690", row: "pos_z_row", member: "pos_z", x: 690, value: 1.5 },
                { tag: "pos gamma left edge", row: "pos_gamma_row", member: "pos_gamma", x: 0, value: 0.3 },
                { tag: "pos gamma 681", row: "pos_gamma_row", member: "pos_gamma", x: 681, value: 1.5 },
                { tag: "max roll 0", row: "MaxRollRow", member: "max_roll", x: 0, value: 0 },
                { tag: "max roll middle", row: "MaxRollRow", member: "max_roll", x: 346, value: 30 },
                { tag: "max roll 681", row: "MaxRollRow", member: "max_roll", x: 681, value: 60 },
            ]
        }
        function test_press(data) {
            show({ advanced_visible: true, max_roll: 75, pos_x: 2, dz_yaw: 8 }, 760)
            const s = slider(data.row)
            compare(s.width, 692)
            // The value the shell sees when it is called.
            const seen = []
            const listener = () => seen.push(AppState[data.member])
            shell.callsChanged.connect(listener)
            press(s, data.x)
            shell.callsChanged.disconnect(listener)
            compare(AppState[data.member], Math.fround(data.value))
            compare(calls(), ["settings_changed"])
            compare(seen, [Math.fround(data.value)])
            compare(s.value, Math.fround(data.value))
        }

        function test_drag_fires_once_per_move() {
            show({ advanced_visible: true })
            const s = slider("pos_gamma_row")
            const seen = []
            const listener = () => seen.push(AppState.pos_gamma)
            shell.callsChanged.connect(listener)
            mousePress(s, 400, 14)
            mouseMove(s, 200, 14)
            mouseMove(s, -50, 14)
            mouseMove(s, 100, 14)
            mouseRelease(s, 100, 14)
            shell.callsChanged.disconnect(listener)
            const at = x => Math.fround(0.3 + Math.min(Math.max((x - 11) / 670, 0), 1) * 1.2)
            compare(seen, [at(400), at(200), Math.fround(0.3), at(100)])
            compare(calls(), ["settings_changed", "settings_changed", "settings_changed", "settings_changed"])
            compare(readout("pos_gamma_row"), AppState.pos_gamma.toFixed(2))
        }

        function test_drag_on_deadzone_depth_writes_only_dz_z() {
            show({ advanced_visible: true })
            const before = values()
            const s = slider("dz_z_row")
            mousePress(s, 100, 14)
            mouseMove(s, 500, 14)
            mouseRelease(s, 500, 14)
            compare(AppState.dz_z, Math.fround(3 * (500 - 11) / 670))
            const after = values()
            mirrors.forEach((name, i) => {
                if (name !== "dz_z")
                    compare(after[i], before[i], name)
            })
            compare(readout("pos_z_row"), "0.55 m")
            compare(calls(), ["settings_changed", "settings_changed"])
        }

        function test_hiding_keeps_values() {
            show({ advanced_visible: true })
            press(slider("dz_x_row"), 681)
            press(slider("pos_y_row"), 11)
            press(slider("MaxRollRow"), 346)
            compare(calls().length, 3)
            shell.clear()
            const kept = values()
            AppState.advanced_visible = false
            settle()
            compare(values(), kept)
            // Changed from outside while hidden: shown when the groups come back.
            AppState.pos_x = 1.25
            AppState.dz_roll = 4.5
            AppState.advanced_visible = true
            settle()
            compare(readout("dz_x_row"), "3.0 cm")
            compare(readout("pos_y_row"), "0.00 m")
            compare(readout("MaxRollRow"), "30.0°")
            compare(readout("pos_x_row"), "1.25 m")
            compare(slider("pos_x_row").value, 1.25)
            compare(readout("dz_roll_row"), "4.50°")
            compare(slider("dz_roll_row").value, 4.5)
            compare(shell.calls.length, 0)
        }

        function test_widths_data() {
            return [
                { tag: "1000", width: 1000, group: 720, row: 692 },
                { tag: "760", width: 760, group: 720, row: 692 },
                { tag: "600", width: 600, group: 560, row: 532 },
            ]
        }
        function test_widths(data) {
            show({ advanced_visible: true }, data.width)
            for (const name of ["FieldOfViewSection", "InteractionsSection", "PositionGroup", "DeadzoneGroup",
                                "FieldOfViewHeader", "InteractionsHeader", "PositionSensitivityHeader",
                                "DeadzonesHeader", "positionCard", "deadzoneCard"])
                compare(part(name).width, data.group, name)
            for (const [name] of rows) {
                compare(part(name).width, data.row, name)
                compare(slider(name).width, data.row, name)
                // The read-out ends at the row's right edge.
                const value = findChild(part(name), "readout")
                compare(value.mapToItem(part(name), 0, 0).x + value.width, data.row, name)
            }
            compare(part("scrollView").contentWidth, Math.min(data.width, 760))
        }

        function test_a_wide_readout_widens_the_column() {
            show({ advanced_visible: true, dz_yaw: 1e30 }, 250)
            const group = part("DeadzoneGroup")
            const row = part("dz_yaw_row")
            compare(group.Layout.minimumWidth, row.Layout.minimumWidth + 28)
            verify(group.Layout.minimumWidth > 250)
            verify(part("scrollView").contentWidth >= group.Layout.minimumWidth)
            AppState.dz_yaw = 2
            settle()
            verify(group.Layout.minimumWidth < 250)
        }
    }
}
