import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the sheet lives in this scene, over a
// control that must stay out of reach.
Item {
    id: scene
    width: 1000
    height: 700

    MouseArea {
        id: beneath
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        property int presses: 0
        property int wheels: 0
        onPressed: presses++
        onWheel: wheels++
    }

    Component {
        id: sheetComponent
        UpdateSheet { anchors.fill: parent }
    }
    // The same text as the notes, as markup would show it.
    Text { id: styled; visible: false; font.pixelSize: 13 }

    TestCase {
        name: "UpdateSheet"
        when: windowShown

        property var sheet: null

        // The column's children by short name, top to bottom.
        readonly property var cellNames: ({
            latest: "latestVersionCell", version: "versionTitleCell", notes: "releaseNotesCell",
            notice: "unsupportedNoticeCell", progress: "progressBarCell", message: "messageCell",
        })
        readonly property var buttonNames: ({ later: "laterButton", install: "installButton", ok: "okButton" })

        function init() {
            failOnWarning(/.*/)
            scene.width = 1000
            scene.height = 700
            beneath.presses = 0
            beneath.wheels = 0
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        // Sets AppState members, then builds a fresh sheet.
        function show(members) {
            AppState.update_sheet_visible = true
            for (const name in members)
                AppState[name] = members[name]
            sheet = createTemporaryObject(sheetComponent, scene)
            verify(sheet !== null)
            return sheet
        }
        function part(name) { return findChild(sheet, name) }
        function panel() { return part("panel") }
        function cell(name) { return part(cellNames[name]) }
        function topOf(item) { return item.mapToItem(panel(), 0, 0).y }
        // The present column children, by short name, in the order they stand.
        function presentCells() {
            return Object.keys(cellNames).filter(n => cell(n).active)
                         .sort((a, b) => topOf(cell(a)) - topOf(cell(b)))
        }
        function presentButtons() {
            return Object.keys(buttonNames).filter(n => part(buttonNames[n]).active)
                         .sort((a, b) => part(buttonNames[a]).x - part(buttonNames[b]).x)
        }
        function centreOf(item) { return item.mapToItem(sheet, item.width / 2, item.height / 2) }
        // Every present cell 14 below the one above it, from 28 down to 28
        // above the panel's bottom.
        function verifyStacked(cells) {
            let y = 28
            for (const item of cells) {
                fuzzyCompare(topOf(item), y, 1e-9)
                y += item.height + 14
            }
            fuzzyCompare(panel().height, y - 14 + 28, 1e-9)
        }

        function test_geometry_data() {
            return [
                { tag: "1000 wide", width: 1000, height: 700, panel: 480, x: 260, column: 424 },
                { tag: "560 wide", width: 560, height: 700, panel: 480, x: 40, column: 424 },
                { tag: "500 wide", width: 500, height: 700, panel: 420, x: 40, column: 364 },
                { tag: "lower than the panel", width: 1000, height: 100, panel: 480, x: 260, column: 424 },
            ]
        }
        function test_geometry(data) {
            scene.width = data.width
            scene.height = data.height
            show({ update_state: 2, update_title: "Version 1.2.0 (build 130)", update_notes: "Faster start.",
                   update_message: "A message." })
            compare(sheet.width, data.width)
            compare(sheet.height, data.height)
            compare(part("backdrop").width, data.width)
            compare(part("blocker").height, data.height)
            const p = panel()
            compare(p.width, data.panel)
            compare(p.x, data.x)
            // Centred, also when that cuts it at the top and the bottom.
            compare(p.y, (data.height - p.height) / 2)
            if (data.height < p.height)
                verify(p.y < 0 && p.y + p.height > data.height)
            for (const item of [part("title"), cell("version"), cell("notes"), cell("message"), part("buttonRow")]) {
                compare(item.x, 28)
                compare(item.width, data.column)
            }
            compare(cell("notes").item.width, data.column)
            compare(p.radius, 24)
            compare(String(p.color), "#000000")
            compare(p.border.width, 1)
            compare(String(p.border.color), "#1fffffff")
            compare(String(part("backdrop").color), "#99000000")
        }

        function test_children_by_state_data() {
            const titles = ["Update available", "Checking for updates…", "Update available", "Update available",
                            "Update available", "You're up to date", "Update problem"]
            const rows = []
            for (let state = 0; state <= 6; ++state) {
                for (const required of [false, true]) {
                    for (const notes of ["", "Faster start."]) {
                        for (const message of ["", "Something happened."]) {
                            let column = []
                            let buttons = []
                            if (state === 2) {
                                column = ["version"].concat(notes ? ["notes"] : [], required ? ["notice"] : [])
                                buttons = required ? ["install"] : ["later", "install"]
                            } else if (state === 3) {
                                column = ["version"].concat(notes ? ["notes"] : [], ["progress"])
                            } else if (state === 4) {
                                column = ["version"]
                                buttons = ["ok"]
                            } else if (state === 5) {
                                column = ["latest"]
                                buttons = ["ok"]
                            } else if (state === 6) {
                                buttons = ["ok"]
                            }
                            if (message)
                                column.push("message")
                            rows.push({ tag: "state " + state + (required ? " required" : "")
                                             + (notes ? " notes" : "") + (message ? " message" : ""),
                                        state: state, required: required, notes: notes, message: message,
                                        title: titles[state], column: column, buttons: buttons })
                        }
                    }
                }
            }
            return rows
        }
        function test_children_by_state(data) {
            show({ update_state: data.state, update_required: data.required, update_notes: data.notes,
                   update_message: data.message, update_title: "Version 1.2.0 (build 130)" })
            compare(part("title").text, data.title)
            compare(presentCells(), data.column)
            compare(presentButtons(), data.buttons)
            // Absent children take no cell and no spacing.
            verifyStacked([part("title")].concat(data.column.map(cell), [part("buttonRow")]))
        }

        function test_texts_and_styles() {
            show({ update_state: 2, update_required: true, update_title: "Version 1.2.0 (build 130) · Spring",
                   update_notes: "1.2.0: Faster start.", update_message: "Almost there." })
            const title = part("title")
            compare(title.font.pixelSize, 22)
            compare(title.font.weight, Font.Bold)
            compare(String(title.color), "#ffffff")
            compare(title.wrapMode, Text.NoWrap)
            const cases = [
                { item: cell("version").item, text: "Version 1.2.0 (build 130) · Spring", size: 16,
                  weight: Font.DemiBold, color: "#ee8800" },
                { item: cell("notes").item, text: "1.2.0: Faster start.", size: 13, weight: Font.Normal,
                  color: "#99ebebf5" },
                { item: cell("notice").item, text: "This version is no longer supported. Update to keep using Talvor.",
                  size: 13, weight: Font.Normal, color: "#ff8a80" },
                { item: cell("message").item, text: "Almost there.", size: 13, weight: Font.Normal,
                  color: "#99ebebf5" },
            ]
            for (const c of cases) {
                compare(c.item.text, c.text)
                compare(c.item.font.pixelSize, c.size)
                compare(c.item.font.weight, c.weight)
                compare(String(c.item.color), c.color)
                verify(c.item.wrapMode !== Text.NoWrap)
                compare(c.item.horizontalAlignment, Text.AlignLeft)
                compare(c.item.verticalAlignment, Text.AlignTop)
            }
            compare(cell("notes").item.elide, Text.ElideRight)

            AppState.update_state = 5
            AppState.app_version_text = "2.3.0 (build 7)"
            const latest = cell("latest").item
            compare(latest.text, "Talvor 2.3.0 (build 7) is the latest version.")
            compare(latest.font.pixelSize, 14)
            compare(String(latest.color), "#99ebebf5")
            // It follows the version live.
            AppState.app_version_text = "2.3.1"
            compare(latest.text, "Talvor 2.3.1 is the latest version.")
        }

        // Texts from the maker's service are never read as markup.
        function test_outside_text_is_plain() {
            show({ update_state: 2, update_title: "<i>Version</i> 1.2", update_notes: "<b>1.2</b>",
                   update_message: "<img src=\"https://example.invalid/x.png\">" })
            for (const item of [part("title"), cell("version").item, cell("notes").item, cell("message").item])
                compare(item.textFormat, Text.PlainText)
            const notes = cell("notes").item
            compare(notes.text, "<b>1.2</b>")
            styled.text = "<b>1.2</b>"
            // The brackets take room; as markup only "1.2" would.
            verify(notes.implicitWidth > styled.implicitWidth + 20,
                   notes.implicitWidth + " vs " + styled.implicitWidth)
            compare(notes.lineCount, 1)
        }

        function test_checking_without_message() {
            show({ update_state: 1 })
            const title = part("title")
            const row = part("buttonRow")
            const line = Math.ceil(title.implicitHeight)
            verify(line > 20)
            compare(topOf(title), 28)
            compare(title.height, line)
            compare(topOf(row), 28 + line + 14)
            compare(row.height, 56)
            compare(panel().height, line + 126)
        }

        function test_spare_height_shared_by_text_cells() {
            show({ update_state: 2, update_required: true, update_title: "Version 1.2.0 (build 130)",
                   update_notes: "One\nTwo\nThree", update_message: "Checked just now." })
            const title = part("title")
            const texts = [cell("version"), cell("notes"), cell("notice"), cell("message")]
            // The title and four texts share the 56 equally; the row keeps 48.
            fuzzyCompare(title.height, Math.ceil(title.implicitHeight) + 56 / 5, 1e-9)
            for (const c of texts) {
                const natural = c === cell("notes") ? Math.ceil(c.item.fullHeight) : Math.ceil(c.item.implicitHeight)
                fuzzyCompare(c.height, natural + 56 / 5, 1e-9)
                compare(c.item.height, c.height)
            }
            compare(cell("notes").item.lineCount, 3)
            compare(part("buttonRow").height, 48)
            verifyStacked([title].concat(texts, [part("buttonRow")]))
            let preferred = 28 + Math.ceil(title.implicitHeight) + 48 + 28 + 14 * 5
            for (const c of texts)
                preferred += c.height - 56 / 5
            fuzzyCompare(panel().height, preferred + 56, 1e-9)
        }

        function test_long_notes_stop_at_220() {
            const lines = []
            for (let i = 1; i <= 40; ++i)
                lines.push("1.0." + i + ": A change of version " + i + ".")
            show({ update_state: 2, update_title: "Version 1.0.40 (build 160)", update_notes: lines.join("\n") })
            const notes = cell("notes")
            verify(notes.item.fullHeight > 400)
            compare(notes.height, 220)
            compare(notes.item.height, 220)
            verify(notes.item.truncated)
            // The notes cannot grow: the title and the version title take 28 each.
            const title = part("title")
            fuzzyCompare(title.height, Math.ceil(title.implicitHeight) + 28, 1e-9)
            const version = cell("version")
            fuzzyCompare(version.height, Math.ceil(version.item.implicitHeight) + 28, 1e-9)
            verifyStacked([title, version, notes, part("buttonRow")])
        }

        function test_notes_reach_220_before_an_equal_share() {
            // Notes a little shorter than 220 take what they lack to 220; the
            // title and the version title share the rest.
            const lines = []
            for (let i = 0; i < 40; ++i) lines.push("line " + i)
            show({ update_state: 2, update_title: "Version 1.2.0 (build 130)", update_notes: "line" })
            const notes = cell("notes")
            for (let n = 2; Math.ceil(notes.item.fullHeight) <= 220 - 56 / 3; ++n)
                AppState.update_notes = lines.slice(0, n).join("\n")
            const natural = Math.ceil(notes.item.fullHeight)
            verify(natural < 220, natural)
            compare(notes.height, 220)
            verify(!notes.item.truncated)
            const given = (56 - (220 - natural)) / 2
            const title = part("title")
            const version = cell("version")
            fuzzyCompare(title.height, Math.ceil(title.implicitHeight) + given, 1e-9)
            fuzzyCompare(version.height, Math.ceil(version.item.implicitHeight) + given, 1e-9)
        }

        function test_progress_bar_data() {
            return [
                { tag: "half at 1000", width: 1000, progress: 0.5, fill: 212 },
                { tag: "half at 560", width: 560, progress: 0.5, fill: 212 },
                { tag: "half at 500", width: 500, progress: 0.5, fill: 182 },
                { tag: "none", width: 1000, progress: 0, fill: 0 },
                { tag: "all", width: 1000, progress: 1, fill: 424 },
                { tag: "not clamped", width: 1000, progress: 1.25, fill: 530 },
            ]
        }
        function test_progress_bar(data) {
            scene.width = data.width
            show({ update_state: 3, update_progress: data.progress, update_notes: "" })
            const bar = cell("progress")
            compare(bar.height, 6)
            const track = bar.item
            compare(track.width, data.width >= 560 ? 424 : data.width - 136)
            compare(track.height, 6)
            compare(track.radius, 3)
            compare(String(track.color), "#26ffffff")
            const fill = findChild(track, "fill")
            compare(fill.x, 0)
            compare(fill.y, 0)
            compare(fill.height, 6)
            compare(fill.radius, 3)
            compare(String(fill.color), "#ee8800")
            fuzzyCompare(fill.width, data.fill, 1e-4)
            fuzzyCompare(track.fillWidth, data.fill, 1e-4)
            // Without buttons the empty row takes the spare 56.
            compare(part("buttonRow").height, 56)
            compare(part("title").height, Math.ceil(part("title").implicitHeight))
            verifyStacked([part("title"), cell("version"), bar, part("buttonRow")])
        }

        function test_progress_follows_live() {
            show({ update_state: 3, update_progress: 0 })
            const fill = findChild(cell("progress").item, "fill")
            compare(fill.width, 0)
            AppState.update_progress = 0.25
            compare(fill.width, 106)
        }

        function test_state_change_rearranges() {
            show({ update_state: 2, update_required: true, update_title: "Version 1.2.0 (build 130)",
                   update_notes: "Faster start." })
            const before = panel().height
            compare(presentButtons(), ["install"])
            AppState.update_state = 3
            compare(presentCells(), ["version", "notes", "progress"])
            compare(presentButtons(), [])
            verify(panel().height !== before)
            verifyStacked([part("title"), cell("version"), cell("notes"), cell("progress"), part("buttonRow")])
            fuzzyCompare(panel().y, (700 - panel().height) / 2, 1e-9)
        }

        function test_button_row_data() {
            return [
                { tag: "offer", required: false, width: 1000, buttons: ["later", "install"] },
                { tag: "offer at 500", required: false, width: 500, buttons: ["later", "install"] },
                { tag: "required", required: true, width: 1000, buttons: ["install"] },
            ]
        }
        function test_button_row(data) {
            scene.width = data.width
            show({ update_state: 2, update_required: data.required, update_title: "Version 1.2.0 (build 130)" })
            const row = part("buttonRow")
            const column = data.width >= 560 ? 424 : data.width - 136
            compare(row.width, column)
            compare(row.height, 48)
            const loaders = data.buttons.map(n => part(buttonNames[n]))
            const labels = loaders.map(l => findChild(l.item, "label").width)
            const share = (column - 12 * (loaders.length - 1) - labels.reduce((a, b) => a + b, 0)) / loaders.length
            let x = 0
            for (let i = 0; i < loaders.length; ++i) {
                const button = loaders[i].item
                fuzzyCompare(loaders[i].x, x, 1e-9)
                fuzzyCompare(button.width, labels[i] + share, 1e-9)
                compare(button.height, 48)
                x += button.width + 12
            }
            fuzzyCompare(x - 12, column, 1e-9)
            if (loaders.length === 2)
                verify(loaders[1].item.width > loaders[0].item.width)
        }

        function test_button_look() {
            show({ update_state: 2, update_title: "Version 1.2.0 (build 130)" })
            const later = part("laterButton").item
            const install = part("installButton").item
            compare(later.text, "Later")
            compare(later.primary, false)
            compare(install.text, "Install update")
            compare(install.primary, true)
            for (const button of [later, install]) {
                compare(button.radius, 12)
                compare(button.implicitHeight, 48)
                const label = findChild(button, "label")
                compare(label.font.pixelSize, 16)
                compare(label.font.weight, Font.DemiBold)
                compare(String(label.color), "#ffffff")
                compare(label.textFormat, Text.PlainText)
                compare(label.width, Math.ceil(label.implicitWidth))
                compare(label.height, Math.ceil(label.implicitHeight))
                fuzzyCompare(label.x, (button.width - label.width) / 2, 1e-9)
                fuzzyCompare(label.y, (48 - label.height) / 2, 1e-9)
                compare(button.implicitWidth, label.width)
                const touch = findChild(button, "touch")
                compare(touch.cursorShape, Qt.PointingHandCursor)
                compare(touch.hoverEnabled, false)
            }
            verify(!later.gradient)
            compare(String(later.color), "#1affffff")
            const stops = install.gradient.stops
            compare(stops.length, 2)
            compare(stops[0].position, 0)
            compare(String(stops[0].color), "#ee8800")
            compare(stops[1].position, 1)
            compare(String(stops[1].color), "#cc7000")
            compare(install.gradient.orientation, Gradient.Vertical)

            AppState.update_state = 4
            const ok = part("okButton").item
            compare(ok.text, "OK")
            compare(ok.primary, true)
            // Alone, it fills the row.
            compare(ok.width, 424)
        }

        function test_buttons_fire_their_callbacks_data() {
            return [
                { tag: "Later", state: 2, button: "laterButton", callback: "update_later" },
                { tag: "Install update", state: 2, button: "installButton", callback: "update_install_pressed" },
                { tag: "Install update, required", state: 2, required: true, button: "installButton",
                  callback: "update_install_pressed" },
                { tag: "OK after finishing", state: 4, button: "okButton", callback: "update_later" },
                { tag: "OK when up to date", state: 5, button: "okButton", callback: "update_later" },
                { tag: "OK after a problem", state: 6, button: "okButton", callback: "update_later" },
            ]
        }
        function test_buttons_fire_their_callbacks(data) {
            show({ update_state: data.state, update_required: !!data.required })
            const button = part(data.button).item
            const centre = centreOf(button)
            mouseClick(sheet, centre.x, centre.y)
            compare(shell.calls.length, 1)
            compare(shell.calls[0].callback, data.callback)
            compare(shell.calls[0].args, [])
            // Beside the label, near a corner, still inside.
            const corner = button.mapToItem(sheet, 6, 42)
            mouseClick(sheet, corner.x, corner.y)
            compare(shell.calls.length, 2)
            compare(shell.calls[1].callback, data.callback)
            // A click does not remove the button or change anything itself.
            compare(AppState.update_state, data.state)
            compare(AppState.update_sheet_visible, true)
            verify(part(data.button).item === button)

            // Other buttons, and a press released outside, fire nothing.
            mouseClick(sheet, centre.x, centre.y, Qt.RightButton)
            mouseClick(sheet, centre.x, centre.y, Qt.MiddleButton)
            mousePress(sheet, centre.x, centre.y)
            mouseMove(sheet, centre.x, centre.y + 40)
            mouseRelease(sheet, centre.x, centre.y + 40)
            compare(shell.calls.length, 2)
            compare(beneath.presses, 0)
        }

        function test_message_colour_follows_state() {
            show({ update_state: 6, update_message: "The service cannot be reached." })
            const message = cell("message").item
            compare(String(message.color), "#ff8a80")
            for (const state of [0, 1, 2, 3, 4, 5]) {
                AppState.update_state = state
                compare(cell("message").item.text, "The service cannot be reached.")
                compare(String(cell("message").item.color), "#99ebebf5")
            }
            AppState.update_state = 6
            compare(String(cell("message").item.color), "#ff8a80")
        }

        function test_long_message_wraps_in_the_column_data() {
            return [{ tag: "1000", width: 1000, column: 424 }, { tag: "500", width: 500, column: 364 }]
        }
        function test_long_message_wraps_in_the_column(data) {
            scene.width = data.width
            const words = []
            for (let i = 0; i < 40; ++i) words.push("word" + i)
            show({ update_state: 6, update_message: words.join(" ") })
            const message = cell("message").item
            compare(message.width, data.column)
            verify(message.lineCount > 2)
            verify(message.contentWidth <= data.column)
            compare(cell("message").height, Math.ceil(message.implicitHeight) + 56 / 2)
        }

        function test_backdrop_swallows_the_pointer() {
            show({ update_state: 1 })
            const p = panel()
            const spots = [Qt.point(10, 10), Qt.point(990, 690), Qt.point(p.x - 5, p.y + 10),
                           Qt.point(p.x + 6, p.y + 6), centreOf(part("title")), centreOf(part("buttonRow"))]
            for (const spot of spots) {
                for (const button of [Qt.LeftButton, Qt.RightButton, Qt.MiddleButton]) {
                    mouseClick(sheet, spot.x, spot.y, button)
                    mouseDoubleClickSequence(sheet, spot.x, spot.y, button)
                }
                mouseWheel(sheet, spot.x, spot.y, 0, -120)
                mouseWheel(sheet, spot.x, spot.y, 120, 0)
            }
            compare(shell.calls.length, 0)
            compare(beneath.presses, 0)
            compare(beneath.wheels, 0)
            compare(AppState.update_sheet_visible, true)
            verify(sheet.visible)
        }

        function test_takes_no_keys() {
            show({ update_state: 5 })
            scene.forceActiveFocus()
            for (const key of [Qt.Key_Escape, Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space, Qt.Key_Tab])
                keyClick(key)
            compare(shell.calls.length, 0)
            verify(!sheet.activeFocus)
        }
    }
}
