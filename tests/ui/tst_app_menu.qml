import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the menu lives in this scene, sized like the
// content area the window gives it.
Item {
    id: scene
    width: 1180
    height: 790

    Component {
        id: menuComponent
        AppMenu { anchors.fill: parent }
    }

    // What happened, in order: callbacks the shell saw and writes of the flags.
    property var events: []
    function note(event) { events = events.concat([event]) }
    Connections {
        target: AppState
        function onMenu_openChanged() { scene.note("menu_open=" + AppState.menu_open) }
        function onSettings_openChanged() { scene.note("settings_open=" + AppState.settings_open) }
    }
    Connections {
        target: shell
        function onCallsChanged() {
            const calls = shell.calls
            if (calls.length > 0)
                scene.note(calls[calls.length - 1].callback + "(" + calls[calls.length - 1].args.join(",") + ")")
        }
    }

    TestCase {
        name: "AppMenu"
        when: windowShown

        property var menu: null

        function init() {
            failOnWarning(/.*/)
            shell.record_all("shell")
            AppState.menu_open = true
            menu = createTemporaryObject(menuComponent, scene)
            verify(menu !== null)
            scene.events = []
        }
        function cleanup() { shell.reset() }

        function part(name) { return findChild(menu, name) }
        function panel() { return part("panel") }
        function factoryRow(i) { return part("factoryRows").itemAt(i) }
        function customRow(i) { return part("customRows").itemAt(i) }
        function customs(names) { return names.map(n => ({ name: n, custom: true })) }
        function factories(names) { return names.map(n => ({ name: n, custom: false })) }
        // Sets a list and waits until the columns have placed its rows.
        function setList(list, rows) {
            shell.set(list, rows)
            tryVerify(() => !isPolishScheduled(part("presets")))
        }
        function inPanel(item) { return item.mapToItem(panel(), 0, 0) }
        function inBlock(item) { return item.mapToItem(part("presets"), 0, 0) }
        // The middle of an item, in the menu's coordinates.
        function centre(item) { return item.mapToItem(menu, item.width / 2, item.height / 2) }
        function click(item) {
            const p = centre(item)
            mouseClick(menu, p.x, p.y)
        }
        function checkedRows() {
            const marked = []
            for (let i = 0; i < part("factoryRows").count; ++i)
                if (factoryRow(i).checked) marked.push("factory " + i)
            for (let i = 0; i < part("customRows").count; ++i)
                if (customRow(i).checked) marked.push("custom " + i)
            return marked
        }

        function test_layout_data() {
            return [
                { tag: "default lists", factory: null, custom: [], block: 200, panel: 301,
                  header: false, customRows: [] },
                { tag: "no presets at all", factory: [], custom: [], block: 0, panel: 101,
                  header: false, customRows: [] },
                { tag: "three custom presets", factory: null, custom: ["Cruise", "Taxi", "Aero"],
                  block: 342, panel: 443, header: true, customRows: [222, 262, 302] },
                { tag: "only custom presets", factory: [], custom: ["Cruise", "Taxi"],
                  block: 102, panel: 203, header: true, customRows: [22, 62] },
            ]
        }
        function test_layout(data) {
            if (data.factory !== null)
                setList("factory_presets", factories(data.factory))
            setList("custom_presets", customs(data.custom))
            const factoryCount = data.factory === null ? 5 : data.factory.length

            compare(panel().x, 20)
            compare(panel().y, 62)
            compare(panel().width, 260)
            compare(panel().height, data.panel)
            compare(part("presets").height, data.block)
            compare(inPanel(part("factoryHeader")), Qt.point(8, 8))
            compare(part("factoryHeader").width, 244)
            compare(part("factoryHeader").height, 22)
            compare(inPanel(part("presets")), Qt.point(8, 32))

            compare(part("factoryRows").count, factoryCount)
            for (let i = 0; i < factoryCount; ++i) {
                compare(inPanel(factoryRow(i)), Qt.point(8, 32 + 40 * i))
                compare(factoryRow(i).width, 244)
                compare(factoryRow(i).height, 40)
            }
            compare(part("customHeader").visible, data.header)
            if (data.header) {
                compare(inBlock(part("customHeader")), Qt.point(0, 40 * factoryCount))
                compare(part("customHeader").width, 244)
                compare(part("customHeader").height, 22)
            }
            compare(part("customRows").count, data.customRows.length)
            for (let i = 0; i < data.customRows.length; ++i) {
                compare(inBlock(customRow(i)), Qt.point(0, data.customRows[i]))
                compare(customRow(i).width, 244)
                compare(customRow(i).height, 40)
                compare(customRow(i).text, data.custom[i])
            }
            compare(inPanel(part("divider")), Qt.point(8, 34 + data.block))
            compare(part("divider").width, 244)
            compare(part("divider").height, 1)
            compare(inPanel(part("settingsRow")), Qt.point(8, 37 + data.block))
            compare(part("settingsRow").width, 244)
            compare(part("settingsRow").height, 40)
            // 24 px under "Settings".
            compare(panel().height - (37 + data.block + 40), 24)
        }

        function test_rows_follow_the_lists_while_open() {
            compare(part("factoryRows").count, 5)
            compare(["Default", "Snappy", "Chill", "GA", "Airliner"].map((n, i) => factoryRow(i).text),
                    ["Default", "Snappy", "Chill", "GA", "Airliner"])
            setList("custom_presets", customs(["Cruise", "Taxi", "Aero"]))
            compare(panel().height, 443)
            setList("custom_presets", customs(["Taxi"]))
            compare(customRow(0).text, "Taxi")
            compare(inPanel(part("divider")).y, 34 + 262)
            // The last one removed: no header, the block as without customs.
            setList("custom_presets", [])
            compare(part("customHeader").visible, false)
            compare(part("presets").height, 200)
            compare(panel().height, 301)

            // A changed factory list renames and re-indexes its rows.
            setList("factory_presets", factories(["GA", "Default"]))
            compare(factoryRow(0).text, "GA")
            compare(factoryRow(1).text, "Default")
            compare(factoryRow(1).checked, true)
            click(factoryRow(1))
            compare(shell.calls[0].callback, "factory_preset_select")
            compare(shell.calls[0].args, [1])
        }

        function test_check_marks_data() {
            return [
                { tag: "factory name", name: "Snappy", custom: ["Cruise"], marked: ["factory 1"] },
                { tag: "User", name: "User", custom: ["Cruise", "User2"], marked: [] },
                { tag: "custom name", name: "Cruise", custom: ["Taxi", "Cruise"], marked: ["custom 1"] },
                { tag: "custom named like a factory", name: "Default", custom: ["Taxi", "Default"],
                  marked: ["factory 0", "custom 1"] },
                { tag: "differs in case", name: "default", custom: ["Default", "DEFAULT"], marked: [] },
                { tag: "trailing blank", name: "GA ", custom: ["Taxi"], marked: [] },
                { tag: "empty name", name: "", custom: ["Taxi"], marked: [] },
            ]
        }
        function test_check_marks(data) {
            setList("custom_presets", customs(data.custom))
            AppState.preset_name = data.name
            compare(checkedRows(), data.marked)
            for (const marked of data.marked) {
                const [list, i] = marked.split(" ")
                const row = list === "factory" ? factoryRow(Number(i)) : customRow(Number(i))
                verify(findChild(row, "checkMark").visible)
            }
            verify(!part("settingsRow").checked)
        }

        function test_check_mark_follows_the_name() {
            setList("custom_presets", customs(["Taxi"]))
            AppState.preset_name = "Snappy"
            compare(checkedRows(), ["factory 1"])
            AppState.preset_name = "GA"
            compare(checkedRows(), ["factory 3"])
            AppState.preset_name = "Taxi"
            compare(checkedRows(), ["custom 0"])
            setList("custom_presets", customs(["Taxi 2"]))
            compare(checkedRows(), [])
        }

        function test_row_clicks_data() {
            return [
                { tag: "third factory row", custom: false, row: 2, callback: "factory_preset_select" },
                { tag: "first factory row", custom: false, row: 0, callback: "factory_preset_select" },
                { tag: "third custom row", custom: true, row: 2, callback: "custom_preset_select" },
                { tag: "first custom row", custom: true, row: 0, callback: "custom_preset_select" },
            ]
        }
        function test_row_clicks(data) {
            setList("custom_presets", customs(["Cruise", "Taxi", "Aero"]))
            const row = data.custom ? customRow(data.row) : factoryRow(data.row)
            click(row)
            // The index within its own list, then the menu closes.
            compare(scene.events, [data.callback + "(" + data.row + ")", "menu_open=false"])
            compare(AppState.preset_name, "Default")

            // With no handler the click only closes the menu.
            shell.remove_all()
            AppState.menu_open = true
            scene.events = []
            click(row)
            compare(scene.events, ["menu_open=false"])
        }

        function test_settings_keeps_the_page() {
            AppState.settings_page = 2
            click(part("settingsRow"))
            compare(scene.events, ["menu_open=false", "settings_open=true"])
            compare(AppState.settings_page, 2)
            compare(shell.calls.length, 0)
        }

        function test_clicks_off_the_rows_only_close_data() {
            return [
                { tag: "factory header", spot: () => centre(part("factoryHeader")) },
                { tag: "custom header", spot: () => centre(part("customHeader")) },
                { tag: "divider", spot: () => centre(part("divider")) },
                { tag: "top padding", spot: () => Qt.point(150, 62 + 4) },
                { tag: "left padding", spot: () => Qt.point(20 + 4, 62 + 100) },
                { tag: "gap above the divider", spot: () => Qt.point(150, 62 + 32 + 342 + 1) },
                { tag: "under Settings", spot: () => Qt.point(150, 62 + 443 - 12) },
                { tag: "outside the panel", spot: () => Qt.point(600, 400) },
                { tag: "above the panel", spot: () => Qt.point(100, 30) },
            ]
        }
        function test_clicks_off_the_rows_only_close(data) {
            setList("custom_presets", customs(["Cruise", "Taxi", "Aero"]))
            const p = data.spot()
            mouseClick(menu, p.x, p.y)
            compare(scene.events, ["menu_open=false"])
            compare(AppState.settings_open, false)
        }

        function test_press_on_one_row_release_on_another_fires_nothing() {
            const from = centre(factoryRow(0))
            const to = centre(factoryRow(1))
            mousePress(menu, from.x, from.y)
            mouseMove(menu, to.x, to.y)
            mouseRelease(menu, to.x, to.y)
            compare(shell.calls.length, 0)
            compare(AppState.menu_open, true)
        }

        function test_look() {
            compare(String(panel().color), "#ee2c2c2e")
            compare(String(panel().border.color), "#1fffffff")
            compare(panel().border.width, 1)
            compare(panel().radius, 14)
            for (const name of ["factoryHeader", "customHeader"]) {
                compare(part(name).font.pixelSize, 11)
                compare(String(part(name).color), "#99ebebf5")
                compare(part(name).font.family, "Inter")
            }
            compare(part("factoryHeader").text, "  FACTORY PRESETS")
            compare(part("customHeader").text, "  CUSTOM PRESETS")
            compare(String(part("divider").color), "#38383a")
            compare(part("settingsRow").text, "Settings")
            compare(part("backdrop").cursorShape, Qt.ArrowCursor)

            const row = factoryRow(0)
            const label = findChild(row, "label")
            const check = findChild(row, "checkMark")
            compare(label.text, "Default")
            compare(label.font.pixelSize, 15)
            compare(label.font.family, "Inter")
            compare(String(label.color), "#ffffff")
            compare(label.x, 12)
            compare(label.width, label.implicitWidth)
            compare(label.height, 40)
            compare(label.verticalAlignment, Text.AlignVCenter)
            compare(check.text, "\u2713")
            compare(String(check.color), "#ee6600")
            compare(check.font.family, "Inter")
            compare(check.x + check.width, 244 - 12)
            compare(check.verticalAlignment, Text.AlignVCenter)
            compare(findChild(row, "highlight").radius, 8)
            compare(findChild(row, "touch").cursorShape, Qt.PointingHandCursor)
        }

        function test_hover_highlight() {
            const highlight = (row) => String(findChild(row, "highlight").color)
            const p = centre(factoryRow(1))
            mouseMove(menu, p.x, p.y)
            compare(highlight(factoryRow(1)), "#1affffff")
            compare(highlight(factoryRow(0)), "#00000000")
            const s = centre(part("settingsRow"))
            mouseMove(menu, s.x, s.y)
            compare(highlight(factoryRow(1)), "#00000000")
            compare(highlight(part("settingsRow")), "#1affffff")
            mouseMove(menu, 900, 500)
            compare(highlight(part("settingsRow")), "#00000000")
        }

        function test_names_are_plain_and_long_ones_stay_in_the_row() {
            const longName = "A very long custom preset name that is far wider than the menu"
            setList("custom_presets", customs(["<b>Bold</b>", longName]))
            const plain = findChild(customRow(0), "label")
            compare(plain.textFormat, Text.PlainText)
            compare(plain.text, "<b>Bold</b>")
            AppState.preset_name = longName
            const label = findChild(customRow(1), "label")
            const check = findChild(customRow(1), "checkMark")
            verify(label.implicitWidth > 244)
            verify(label.clip)
            compare(label.x + label.width, check.x - 8)
            compare(check.x + check.width, 232)
        }
    }
}
