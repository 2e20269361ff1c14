import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the tiles and keys live in this scene.
Item {
    id: scene
    width: 600
    height: 500

    Component {
        id: tileComponent
        CameraTile { x: 200; y: 200; width: 147; height: 88; label: "Pilot" }
    }
    Component {
        id: keyComponent
        ViewKey { x: 200; y: 200; width: 90; height: 74; label: "7" }
    }
    // A host that can go away while its tile's menu is open.
    Component {
        id: hostComponent
        Item {
            property alias tile: hosted
            CameraTile { id: hosted; x: 200; y: 200; width: 147; height: 88; editable: true; menu_above: true }
        }
    }

    TestCase {
        id: testCase
        name: "CameraTile"
        when: windowShown

        SignalSpy { id: clicks; signalName: "clicked" }

        function init() { failOnWarning(/.*/) }
        function cleanup() {
            shell.reset()
            mouseMove(scene, 590, 490)
        }

        function make(component, props) {
            const item = createTemporaryObject(component, scene, props)
            verify(item !== null)
            clicks.target = item
            clicks.clear()
            return item
        }
        function entries(menu) {
            const names = ["assignEntry", "clearEntry", "overwriteEntry", "removeEntry", "memorizeEntry"]
            const found = []
            for (const n of names) {
                const e = findChild(menu.contentItem, n)
                if (e !== null) found.push(e)
            }
            return found.sort((a, b) => a.mapToItem(menu.contentItem, 0, 0).y - b.mapToItem(menu.contentItem, 0, 0).y)
        }
        function entry(menu, name) { return findChild(menu.contentItem, name) }
        function close_menu(item) {
            if (item.menu !== null) item.menu.close()
            tryCompare(item, "menu", null)
        }

        // Releases at a point relative to the item, after a press inside it.
        function test_pointer_data() {
            const rows = []
            for (const kind of ["tile", "key"]) {
                const h = kind === "tile" ? 88 : 74
                rows.push(
                    { tag: kind + " inside", kind: kind, press: [10, 10], release: [10, 10], button: Qt.LeftButton, clicks: 1 },
                    { tag: kind + " bottom right corner", kind: kind, press: [10, 10], release: "w,h", button: Qt.LeftButton, clicks: 1 },
                    { tag: kind + " origin", kind: kind, press: [0, 0], release: [0, 0], button: Qt.LeftButton, clicks: 1 },
                    { tag: kind + " right of the edge", kind: kind, press: [10, 10], release: "w+d,h", button: Qt.LeftButton, clicks: 0 },
                    { tag: kind + " below the edge", kind: kind, press: [10, 10], release: "w,h+d", button: Qt.LeftButton, clicks: 0 },
                    { tag: kind + " dragged out", kind: kind, press: [10, 10], release: [-20, 10], button: Qt.LeftButton, clicks: 0 },
                    { tag: kind + " middle button", kind: kind, press: [10, 10], release: [10, 10], button: Qt.MiddleButton, clicks: 0 },
                    { tag: kind + " right button on the corner", kind: kind, press: [10, 10], release: "w,h", button: Qt.RightButton, clicks: 0, menu: true },
                    { tag: kind + " right button outside", kind: kind, press: [10, 10], release: "w+d,h", button: Qt.RightButton, clicks: 0 })
            }
            return rows
        }
        function test_pointer(data) {
            const item = make(data.kind === "tile" ? tileComponent : keyComponent, {})
            const h = data.kind === "tile" ? 88 : 74
            // A tile's ruler is whole pixels, a key's half a pixel.
            const d = data.kind === "tile" ? 1 : 0.5
            const at = (p) => {
                if (Array.isArray(p)) return p
                const xy = p.split(",")
                return [eval(xy[0].replace("w", item.width).replace("d", d)),
                        eval(xy[1].replace("h", h).replace("d", d))]
            }
            const p = at(data.press)
            const r = at(data.release)
            mousePress(item, p[0], p[1], data.button)
            mouseMove(item, r[0], r[1], -1, data.button)
            mouseRelease(item, r[0], r[1], data.button)
            compare(clicks.count, data.clicks)
            compare(item.menu !== null, data.menu === true)
            close_menu(item)
        }

        function test_right_click_opens_one_menu_data() {
            return [{ tag: "tile", component: tileComponent, width: 170, height: 82, y: 92 },
                    { tag: "key", component: keyComponent, width: 190, height: 118, y: 78 }]
        }
        function test_right_click_opens_one_menu(data) {
            const item = make(data.component, {})
            mouseClick(item, 10, 10, Qt.RightButton)
            const first = item.menu
            verify(first !== null)
            tryCompare(first, "opened", true)
            compare(clicks.count, 0)
            compare(first.width, data.width)
            compare(first.height, data.height)
            compare(first.x, 200)
            compare(first.y, 200 + data.y)
            mouseClick(item, 20, 10, Qt.RightButton)
            const second = item.menu
            verify(second !== null && second !== first)
            tryCompare(second, "opened", true)
            // The first one goes away; only the second is open.
            tryVerify(() => first === null || !first.visible)
            compare(item.menu, second)
            close_menu(item)
        }

        function test_looks_data() {
            return [
                { tag: "normal", props: {}, hover: false, fill: "#12ffffff", border: 1, border_colour: "#2bffffff",
                  tint: "#ffffff", caption: "Pilot", caption_colour: "#99ebebf5", badge: "" },
                { tag: "hovered", props: {}, hover: true, fill: "#26ffffff", border: 1, border_colour: "#2bffffff",
                  tint: "#ffffff", caption: "Pilot", caption_colour: "#99ebebf5", badge: "" },
                { tag: "empty", props: { empty: true }, hover: false, fill: "#12ffffff", border: 1, border_colour: "#2bffffff",
                  tint: "#4debebf5", caption: "Pilot", caption_colour: "#4debebf5", badge: "" },
                { tag: "learning", props: { action_id: "camera.internal.pilot" }, learning: "camera.internal.pilot",
                  hover: false, fill: "#12ffffff", border: 2, border_colour: "#ee6600",
                  tint: "#ffffff", caption: "Press a button…", caption_colour: "#ee6600", badge: "" },
                { tag: "learning and empty", props: { action_id: "camera.internal.pilot", empty: true },
                  learning: "camera.internal.pilot", hover: false, fill: "#12ffffff", border: 2, border_colour: "#ee6600",
                  tint: "#4debebf5", caption: "Press a button…", caption_colour: "#ee6600", badge: "" },
                { tag: "another action learning", props: { action_id: "camera.internal.pilot" },
                  learning: "camera.internal.co-pilot", hover: false, fill: "#12ffffff", border: 1, border_colour: "#2bffffff",
                  tint: "#ffffff", caption: "Pilot", caption_colour: "#99ebebf5", badge: "" },
                { tag: "no action, nothing learning", props: { action_id: "" }, learning: "",
                  hover: false, fill: "#12ffffff", border: 1, border_colour: "#2bffffff",
                  tint: "#ffffff", caption: "Pilot", caption_colour: "#99ebebf5", badge: "" },
                { tag: "with a button", props: { button_text: "B12" }, hover: false, fill: "#12ffffff", border: 1,
                  border_colour: "#2bffffff", tint: "#ffffff", caption: "Pilot", caption_colour: "#99ebebf5", badge: "B12" },
            ]
        }
        function test_looks(data) {
            if (data.learning !== undefined) shell.set("learning_action", data.learning)
            const tile = make(tileComponent, data.props)
            mouseMove(scene, data.hover ? 270 : 590, data.hover ? 230 : 490)
            const circle = findChild(tile, "circle")
            tryCompare(tile, "hovered", data.hover)
            compare(String(circle.color), data.fill)
            compare(circle.border.width, data.border)
            compare(String(circle.border.color), data.border_colour)
            compare(String(findChild(tile, "icon").color), data.tint)
            const caption = findChild(tile, "caption")
            compare(caption.text, data.caption)
            compare(String(caption.color), data.caption_colour)
            const badge = findChild(tile, "badge")
            compare(badge === null ? "" : findChild(badge, "badgeText").text, data.badge)
            compare(tile.learning, data.border === 2)
            compare(tile.has_button, data.badge !== "")
        }

        function test_geometry() {
            const tile = make(tileComponent, { button_text: "B12", label: "A caption far too long for the tile's width" })
            const circle = findChild(tile, "circle")
            compare([circle.x, circle.y, circle.width, circle.height, circle.radius], [(147 - 56) / 2, 0, 56, 56, 28])
            const icon = findChild(tile, "icon")
            compare([icon.x, icon.y, icon.width, icon.height], [14, 14, 28, 28])
            const badge = findChild(tile, "badge")
            const at = badge.mapToItem(tile, 0, 0)
            compare([at.x, at.y, badge.width, badge.height, badge.radius], [147 / 2 + 8, 42, 30, 16, 8])
            const caption = findChild(tile, "caption")
            compare([caption.x, caption.y, caption.width, caption.height], [0, 62, 147, 16])
            verify(caption.truncated)
            compare(findChild(tile, "touch").cursorShape, Qt.PointingHandCursor)

            const key = make(keyComponent, { button_text: "B3" })
            compare(key.radius, 14)
            const kb = findChild(key, "badge")
            const kat = kb.mapToItem(key, 0, 0)
            compare([kat.x, kat.y, kb.width, kb.height], [90 - 30, 4, 26, 15])
            const digit = findChild(key, "digit")
            compare(digit.x, (90 - digit.width) / 2)
            compare(digit.y, (74 - digit.height) / 2)
        }

        function test_key_learning_keeps_its_digit() {
            shell.set("learning_action", "view.quick.7")
            const key = make(keyComponent, { action_id: "view.quick.7" })
            compare(key.border.width, 2)
            compare(String(key.border.color), "#ee6600")
            compare(findChild(key, "digit").text, "7")
            const other = make(keyComponent, { action_id: "" })
            shell.set("learning_action", "")
            compare(other.learning, false)
            compare(other.border.width, 1)
        }

        function test_menu_data() {
            return [
                { tag: "below", editable: false, above: false, height: 82, y: 92,
                  entries: ["Assign Button…", "Clear Button"], ys: [6, 42] },
                { tag: "above", editable: false, above: true, height: 82, y: -86,
                  entries: ["Assign Button…", "Clear Button"], ys: [6, 42] },
                { tag: "editable below", editable: true, above: false, height: 154, y: 92,
                  entries: ["Assign Button…", "Clear Button", "Overwrite", "Remove"], ys: [6, 42, 78, 114] },
                { tag: "editable above", editable: true, above: true, height: 154, y: -158,
                  entries: ["Assign Button…", "Clear Button", "Overwrite", "Remove"], ys: [6, 42, 78, 114] },
            ]
        }
        function test_menu(data) {
            const tile = make(tileComponent, { editable: data.editable, menu_above: data.above })
            mouseClick(tile, 10, 10, Qt.RightButton)
            const menu = tile.menu
            tryCompare(menu, "opened", true)
            compare(menu.height, data.height)
            compare(menu.y - 200, data.y)
            const found = entries(menu)
            compare(found.map((e) => e.text), data.entries)
            compare(found.map((e) => e.mapToItem(menu.contentItem, 0, 0).y), data.ys)
            for (const e of found) {
                compare(e.width, 158)
                compare(e.height, 34)
                compare(e.mapToItem(menu.contentItem, 0, 0).x, 6)
                compare(String(e.text_color), e.text === "Remove" ? "#ff453a" : "#ffffff")
            }
            compare(findChild(menu.background, "panel") ?? menu.background, menu.background)
            compare(String(menu.background.color), "#2c2c2e")
            compare(String(menu.background.border.color), "#26ffffff")
            compare(menu.background.radius, 10)
            close_menu(tile)
        }

        // Each entry fires the one callback it names and closes the menu;
        // a dimmed "Clear Button" fires as well.
        function test_entries_fire_data() {
            return [
                { tag: "tile assign", component: tileComponent, entry: "assignEntry", signal: "assign_button" },
                { tag: "tile clear dimmed", component: tileComponent, entry: "clearEntry", signal: "clear_button" },
                { tag: "tile overwrite", component: tileComponent, entry: "overwriteEntry", signal: "overwrite" },
                { tag: "tile remove", component: tileComponent, entry: "removeEntry", signal: "remove" },
                { tag: "key memorize", component: keyComponent, entry: "memorizeEntry", signal: "memorize" },
                { tag: "key assign", component: keyComponent, entry: "assignEntry", signal: "assign_button" },
                { tag: "key clear dimmed", component: keyComponent, entry: "clearEntry", signal: "clear_button" },
            ]
        }
        function test_entries_fire(data) {
            const item = make(data.component, data.component === tileComponent ? { editable: true } : {})
            const fired = []
            for (const s of ["assign_button", "clear_button", "overwrite", "remove", "memorize"]) {
                if (item[s] !== undefined) item[s].connect(() => fired.push(s))
            }
            mouseClick(item, 10, 10, Qt.RightButton)
            const menu = item.menu
            tryCompare(menu, "opened", true)
            const e = entry(menu, data.entry)
            if (data.entry === "clearEntry") verify(e.dimmed)
            mouseClick(e, 20, 17)
            compare(fired, [data.signal])
            compare(clicks.count, 0)
            tryCompare(item, "menu", null)
        }

        function test_menu_follows_button_text() {
            const tile = make(tileComponent, { button_text: "B3" })
            mouseClick(tile, 10, 10, Qt.RightButton)
            const menu = tile.menu
            tryCompare(menu, "opened", true)
            verify(!entry(menu, "clearEntry").dimmed)
            tile.button_text = ""
            verify(entry(menu, "clearEntry").dimmed)
            close_menu(tile)
        }

        function test_click_outside_closes_menu() {
            const tile = make(tileComponent, {})
            mouseClick(tile, 10, 10, Qt.RightButton)
            tryCompare(tile.menu, "opened", true)
            mouseClick(scene, 590, 20)
            tryCompare(tile, "menu", null)
            compare(clicks.count, 0)
        }

        // The tile goes while its menu is open: the menu takes the plain
        // form below the tile's old place and its entries fire nothing.
        function test_menu_outlives_its_tile() {
            const host = createTemporaryObject(hostComponent, scene)
            const fired = []
            for (const s of ["assign_button", "clear_button", "overwrite", "remove"])
                host.tile[s].connect(() => fired.push(s))
            mouseClick(host.tile, 10, 10, Qt.RightButton)
            const menu = host.tile.menu
            tryCompare(menu, "opened", true)
            compare(menu.height, 154)
            compare(menu.y, 200 - 158)
            host.destroy()
            tryCompare(menu, "tile", null)
            compare(menu.height, 82)
            compare(menu.y, 200 + 92)
            tryVerify(() => entries(menu).length === 2)
            verify(entry(menu, "clearEntry").dimmed)
            mouseClick(entry(menu, "assignEntry"), 20, 17)
            compare(fired, [])
            tryVerify(() => menu === null || !menu.visible)
        }
    }
}
