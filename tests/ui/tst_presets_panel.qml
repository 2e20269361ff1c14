import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the settings sheet, which hosts the
// drop-down over its column and control bar, lives in this scene.
Item {
    id: scene
    width: 980
    height: 820

    SettingsSheet {
        id: sheet
        width: 980
        height: 820
    }

    Component {
        id: itemComponent
        PresetItem {}
    }

    TestCase {
        id: testCase
        name: "PresetsPanel"
        when: windowShown

        // How many callbacks had fired when presets_open changed, in order.
        property var closes: []
        Connections {
            target: AppState
            function onPresets_openChanged() {
                testCase.closes.push({ open: AppState.presets_open, calls: shell.calls.length })
            }
        }

        function init() {
            failOnWarning(/.*/)
            shell.record_all("shell")
            AppState.settings_page = 0
            AppState.presets_open = true
            closes = []
        }
        function cleanup() { shell.reset() }

        function panel() { return findChild(sheet, "presetsPanelLoader").item }
        function part(name) { return findChild(panel(), name) }
        function calls() { return shell.calls.map(c => [c.callback].concat(c.args)) }
        function customs(names) {
            shell.set("custom_presets", names.map(n => ({ name: n, custom: true })))
        }
        function rows(kind) {
            const list = part("list")
            const found = []
            for (let i = 0; i < list.children.length; ++i) {
                if (String(list.children[i]).startsWith(kind))
                    found.push(list.children[i])
            }
            return found.sort((a, b) => a.index - b.index)
        }
        function checked(entry) { return findChild(entry, "PresetItemCheckLoader").item !== null }

        function test_geometry_data() {
            return [
                { tag: "no customs", customs: [], list: 306, card: 326 },
                { tag: "one", customs: ["Custom 1"], list: 370, card: 390 },
                { tag: "two", customs: ["Custom 1", "Custom 2"], list: 410, card: 430 },
                { tag: "three", customs: ["A", "B", "C"], list: 450, card: 460 },
                { tag: "four", customs: ["A", "B", "C", "D"], list: 490, card: 460 },
            ]
        }
        function test_geometry(data) {
            customs(data.customs)
            const p = panel()
            compare(p.width, 760)
            compare(p.height, 820)
            const c = data.customs.length
            const h = c > 0 ? 1 : 0
            compare(p.list_height, data.list)
            compare(p.list_height, 106 + 40 * 5 + 24 * h + 40 * c)
            const card = part("card")
            compare([card.x, card.width, card.height], [16, 320, data.card])
            // Its foot stays 60 above the host's, whatever its height.
            compare(card.y + card.height, 820 - 60)
            compare(card.radius, 14)
            compare(String(card.color), "#2c2c2e")
            const scroll = part("scrollView")
            compare([scroll.x, scroll.y, scroll.width, scroll.height], [0, 0, 320, data.card])
            verify(scroll.clip)
            compare(scroll.contentHeight, data.list + 20)
            compare(scroll.contentY, 0)
            const list = part("list")
            compare([list.x, list.y, list.width], [12, 10, 296])

            compare([part("userEntry").y, part("userEntry").height], [0, 38])
            compare([part("factoryCaption").y, part("factoryCaption").height], [40, 22])
            const factory = rows("FactoryPresetRow")
            compare(factory.map(r => r.name), ["Default", "Snappy", "Chill", "GA", "Airliner"])
            compare(factory.map(r => r.y), [64, 104, 144, 184, 224])
            const custom = rows("CustomPresetRow")
            compare(custom.map(r => r.name), data.customs)
            compare(custom.map(r => r.y), data.customs.map((n, j) => 288 + 40 * j))
            for (const r of factory.concat(custom, [part("userEntry")]))
                compare([r.x, r.width, r.height], [0, 296, 38], r.name)
            const header = findChild(panel(), "CustomPresetsHeaderLoader").item
            if (c > 0) {
                compare(header.parent.y, 264)
                compare([header.text, header.width, header.height], ["CUSTOM PRESETS", 296, 22])
            } else {
                compare(header, null)
            }
            compare(part("gap").y, 264 + 24 * h + 40 * c)
            const button = part("createButton")
            compare([button.y, button.width, button.height], [274 + 24 * h + 40 * c, 296, 32])
            compare(button.text, "+  Create New Preset")
            compare(button.primary, false)
            compare(String(button.icon), "")
        }

        // A row added or dropped while open: the card and every cell follow at once.
        function test_rows_follow_the_model() {
            customs(["A"])
            const p = panel()
            customs(["A", "B"])
            compare(panel(), p)
            compare(part("card").height, 430)
            compare(rows("CustomPresetRow").map(r => r.y), [288, 328])
            customs([])
            compare(part("card").height, 326)
            compare(findChild(p, "CustomPresetsHeaderLoader").item, null)
            compare(part("createButton").y, 274)
        }

        function test_active_data() {
            return [
                { tag: "User", preset: "User", customs: ["Night"], marked: ["User"] },
                { tag: "other case", preset: "user", customs: [], marked: [] },
                { tag: "trailing blank", preset: "User ", customs: [], marked: [] },
                { tag: "factory", preset: "Snappy", customs: ["Night"], marked: ["Snappy"] },
                { tag: "custom", preset: "Night", customs: ["Day", "Night"], marked: ["c:Night"] },
                { tag: "custom named like a factory", preset: "Default", customs: ["Default"],
                  marked: ["Default", "c:Default"] },
                { tag: "markup", preset: "<b>A</b>", customs: ["<b>A</b>"], marked: ["c:<b>A</b>"] },
            ]
        }
        function test_active(data) {
            customs(data.customs)
            AppState.preset_name = data.preset
            const marked = []
            if (checked(part("userEntry")))
                marked.push("User")
            for (const r of rows("FactoryPresetRow"))
                if (checked(r)) marked.push(r.name)
            for (const r of rows("CustomPresetRow"))
                if (checked(r)) marked.push("c:" + r.name)
            compare(marked, data.marked)
            for (const r of rows("CustomPresetRow")) {
                const text = findChild(r, "nameText")
                compare(text.text, r.name)
                compare(text.textFormat, Text.PlainText)
            }
            compare(part("userEntry").custom, false)
        }

        function test_factory_row_selects_then_closes() {
            const row = rows("FactoryPresetRow")[1]
            compare(row.name, "Snappy")
            mouseClick(row, 100, 19)
            compare(calls(), [["factory_preset_select", 1]])
            compare(closes, [{ open: false, calls: 1 }])
            compare(panel(), null)
        }

        function test_custom_row_selects_then_closes() {
            customs(["A", "B", "C"])
            const row = rows("CustomPresetRow")[2]
            mouseClick(row, 100, 19)
            compare(calls(), [["custom_preset_select", 2]])
            compare(closes, [{ open: false, calls: 1 }])
            compare(panel(), null)
        }

        function test_glyphs_fire_only_their_callback_data() {
            return [
                { tag: "overwrite", button: "PresetOverwriteButton", fires: "custom_preset_overwrite" },
                { tag: "remove", button: "PresetRemoveButton", fires: "custom_preset_remove" },
            ]
        }
        function test_glyphs_fire_only_their_callback(data) {
            customs(["A", "B"])
            const p = panel()
            mouseClick(findChild(rows("CustomPresetRow")[1], data.button))
            compare(calls(), [[data.fires, 1]])
            compare(closes, [])
            compare(AppState.presets_open, true)
            compare(panel(), p)
        }

        function test_closing_clicks_fire_nothing_data() {
            return [
                { tag: "User entry", at: () => part("userEntry").mapToItem(panel(), 100, 19) },
                { tag: "backdrop beside the card", at: () => Qt.point(600, 400) },
                { tag: "backdrop above the card", at: () => Qt.point(100, 100) },
                // The bar's presets button lies under the backdrop: the click
                // closes the panel and never reaches the button to reopen it.
                { tag: "presets button", at: () => {
                    const b = findChild(sheet, "presetsButton")
                    return b.mapToItem(panel(), b.width / 2, b.height / 2)
                } },
            ]
        }
        function test_closing_clicks_fire_nothing(data) {
            const at = data.at()
            mouseClick(panel(), at.x, at.y)
            compare(calls(), [])
            compare(closes, [{ open: false, calls: 0 }])
            compare(panel(), null)
        }

        // The card's own padding and captions do not close it.
        function test_card_keeps_its_clicks() {
            const p = panel()
            mouseClick(part("factoryCaption"))
            mouseClick(part("card"), 160, 4)
            compare(panel(), p)
            compare(closes, [])
        }

        function test_create_keeps_the_panel() {
            const p = panel()
            mouseClick(part("createButton"))
            compare(calls(), [["preset_create"]])
            compare(closes, [])
            compare(panel(), p)
        }

        function test_page_change_drops_the_panel_and_top_on_return() {
            customs(["A", "B", "C", "D"])
            part("scrollView").contentY = 40
            AppState.settings_page = 1
            compare(panel(), null)
            compare(AppState.presets_open, true)
            AppState.settings_page = 0
            verify(panel() !== null)
            compare(part("scrollView").contentY, 0)

            part("scrollView").contentY = 40
            AppState.presets_open = false
            AppState.presets_open = true
            compare(part("scrollView").contentY, 0)
        }

        // The list scrolls by the wheel over the card, and no further than its end.
        function test_wheel_scrolls_to_the_end() {
            customs(["A", "B", "C", "D"])
            const scroll = part("scrollView")
            mouseWheel(scroll, 160, 200, 0, -1200)
            tryCompare(scroll, "contentY", 510 - 460, 5000)
            compare(scroll.contentY, scroll.contentHeight - scroll.height)
        }

        // The entry on its own.

        function make(props) {
            return createTemporaryObject(itemComponent, scene, Object.assign({ width: 296, y: 600 }, props))
        }
        function at(entry, name) { return findChild(entry, name + "Loader").item }

        function test_item_trailing_cells() {
            const entry = make({ name: "Night", active: true, custom: true })
            compare(entry.height, 38)
            compare(entry.radius, 8)
            const name = findChild(entry, "nameText")
            compare([name.x, name.y, name.height], [8, 0, 38])
            compare(name.font.pixelSize, 15)
            compare(name.width, name.implicitWidth)
            const check = at(entry, "PresetItemCheck")
            const overwrite = at(entry, "PresetOverwriteButton")
            const remove = at(entry, "PresetRemoveButton")
            const x = item => item.mapToItem(entry, 0, 0).x
            compare(check.text, "\u2713")
            compare(String(check.color), "#ee6600")
            compare(check.height, 38)
            compare(x(overwrite), x(check) + check.width + 6)
            compare(x(remove), x(overwrite) + 30 + 6)
            compare(x(remove) + remove.width, 296 - 4)
            compare([overwrite.width, overwrite.height, remove.width, remove.height], [30, 38, 30, 38])
            for (const [button, glyph, size, colour] of [[overwrite, "\u21BB", 17, "#ee6600"],
                                                         [remove, "\u2715", 15, "#ff453a"]]) {
                const g = findChild(button, "glyph")
                compare([g.text, g.font.pixelSize, String(g.color)], [glyph, size, colour])
                compare(g.x, (30 - g.width) / 2)
                compare(g.y, (38 - g.height) / 2)
            }
            const spacer = findChild(entry, "spacer")
            compare(spacer.x, name.x + name.width + 6)
            compare(spacer.x + spacer.width + 6, x(check))

            // Clearing `active` takes only the check; the spacer takes its room.
            const before = [spacer.width, x(overwrite), x(remove)]
            const checkWidth = check.width
            entry.active = false
            compare(at(entry, "PresetItemCheck"), null)
            compare(spacer.width, before[0] + checkWidth + 6)
            compare([x(overwrite), x(remove)], [before[1], before[2]])

            entry.custom = false
            compare(at(entry, "PresetOverwriteButton"), null)
            compare(at(entry, "PresetRemoveButton"), null)
            compare(spacer.x + spacer.width, 296 - 4)
        }

        function test_item_clicks_data() {
            return [
                { tag: "check mark", on: "PresetItemCheck", fired: "clicked" },
                { tag: "name", on: "name", fired: "clicked" },
                { tag: "middle", on: "spacer", fired: "clicked" },
                { tag: "overwrite", on: "PresetOverwriteButton", fired: "overwrite_clicked" },
                { tag: "remove", on: "PresetRemoveButton", fired: "remove_clicked" },
            ]
        }
        function test_item_clicks(data) {
            const entry = make({ name: "Night", active: true, custom: true })
            const fired = []
            entry.clicked.connect(() => fired.push("clicked"))
            entry.overwrite_clicked.connect(() => fired.push("overwrite_clicked"))
            entry.remove_clicked.connect(() => fired.push("remove_clicked"))
            const target = data.on === "name" ? findChild(entry, "nameText")
                         : data.on === "spacer" ? findChild(entry, "spacer") : at(entry, data.on)
            mouseClick(target)
            compare(fired, [data.fired])
        }

        // A name too long for the row is cut before the spacer: the glyph
        // buttons keep their place and their clicks.
        function test_item_long_name() {
            const entry = make({ name: "A very long preset name for the night flights over the Alps",
                                 active: true, custom: true })
            const name = findChild(entry, "nameText")
            const check = at(entry, "PresetItemCheck")
            verify(name.implicitWidth > 296)
            verify(name.clip)
            compare(name.wrapMode, Text.NoWrap)
            compare(name.elide, Text.ElideNone)
            compare(name.x + name.width + 6 + 0 + 6, check.mapToItem(entry, 0, 0).x)
            compare(at(entry, "PresetRemoveButton").mapToItem(entry, 0, 0).x + 30, 292)
            let removed = 0
            entry.remove_clicked.connect(() => ++removed)
            mouseClick(at(entry, "PresetRemoveButton"))
            compare(removed, 1)
        }

        function test_item_hover() {
            const entry = make({ name: "" })
            compare(entry.color.a, 0)
            mouseMove(entry, 150, 19)
            tryCompare(entry, "hovered", true)
            compare(String(entry.color), "#3a3a3c")
            mousePress(entry, 150, 19)
            compare(String(entry.color), "#3a3a3c")
            mouseRelease(entry, 150, 19)
            mouseMove(scene, 900, 10)
            tryCompare(entry, "hovered", false)
            compare(entry.color.a, 0)
            // An empty name keeps the entry's size.
            compare([entry.width, entry.height], [296, 38])
        }
    }
}
