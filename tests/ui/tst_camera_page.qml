import QtQuick
import QtQuick.Layouts
import QtTest
import Talvor

// TestCase itself is invisible; the page lives in this scene, hosted by the
// settings sheet as the window hosts it.
Item {
    id: scene
    width: 1300
    height: 900

    Component {
        id: sheetComponent
        SettingsSheet {}
    }

    TestCase {
        name: "CameraPage"
        when: windowShown

        property var sheet: null
        property var page: null

        readonly property string noCameraText: "No camera found. Check that Talvor may use the camera in your system's privacy settings."
        readonly property string cameraHint: "The camera Talvor follows your head with. Pick the one facing you; refresh after plugging one in."
        readonly property string captureHint: "Tracking works best with the face well lit from the front, the camera at eye level, and nothing covering the eyes. 720p gives the tracker the most to work with; 480p is lighter on the CPU and on slow USB ports. Changing it reopens the camera."

        function init() {
            failOnWarning(/.*/)
            AppState.settings_page = 2
            AppState.platform_windows = true
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        // Sets AppState members, then builds a sheet whose content area (right
        // of the 220 px sidebar) is `content` wide, and lets the page settle.
        function show(state, content, height) {
            for (const name in state) {
                if (!shell.set(name, state[name]))
                    fail("cannot set " + name)
            }
            sheet = createTemporaryObject(sheetComponent, scene,
                                          { width: 220 + (content || 1000), height: height || 900 })
            verify(sheet !== null)
            page = findChild(sheet, "pageArea").item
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
        function resolutionButton(k) { return findChild(part("resolutionRow"), "choice" + k) }
        function row(i) { return part("CameraRow" + i) }
        function button(i) { return findChild(row(i), "button") }
        function calls() { return shell.calls.map(c => c.callback) }
        function at(item, ancestor) {
            const p = item.mapToItem(ancestor, 0, 0)
            return [p.x, p.y]
        }
        // The cells of a layout that take room, top to bottom.
        function presentCells(layout) {
            const cells = []
            for (let i = 0; i < layout.children.length; ++i) {
                const child = layout.children[i]
                if (child.visible && !(child instanceof Repeater))
                    cells.push(child)
            }
            return cells.sort((a, b) => a.y - b.y)
        }
        function verifyStacked(cells, gap) {
            for (let i = 1; i < cells.length; ++i)
                compare(cells[i].y, cells[i - 1].y + cells[i - 1].height + gap, "gap above cell " + i)
        }

        function test_geometry_data() {
            return [
                { tag: "content 1000", content: 1000, width: 760, x: 120 },
                { tag: "content 760", content: 760, width: 760, x: 0 },
                { tag: "content 600", content: 600, width: 600, x: 0 },
            ]
        }
        function test_geometry(data) {
            show({ camera_names: ["Desk Cam", "Laptop Camera"] }, data.content)
            compare(page.width, data.width)
            compare(page.height, 900)
            compare(at(page, sheet), [220 + data.x, 0])
            const scroll = part("scrollView")
            compare([scroll.width, scroll.height], [data.width, 900])
            compare(scroll.contentWidth, data.width)
            const column = part("contentColumn")
            compare([column.x, column.y, column.width], [20, 12, data.width - 40])
            compare(scroll.contentHeight, column.implicitHeight + 24)

            // Two sections 22 apart; each header, card and hint 6 apart.
            const sections = [part("TrackingCameraSection"), part("CaptureSection")]
            verifyStacked(sections, 22)
            for (const section of sections) {
                compare(section.width, data.width - 40)
                verifyStacked(presentCells(section), 6)
            }
            for (const name of ["TrackingCameraHeader", "CameraPageHint", "CaptureHeader", "CaptureHint"]) {
                compare(part(name).x, 0)
                compare(part(name).width, data.width - 40)
            }

            const card = part("cameraCard")
            compare(card.radius, 12)
            compare(String(card.color), "#1c1c1e")
            const cells = [part("CameraPagePrivacyButtonLoader"), row(0), row(1), part("refreshRow")]
            compare(presentCells(findChild(card, "cardRows")), cells)
            for (const cell of cells) {
                compare(at(cell, card)[0], 14)
                compare(cell.width, data.width - 68)
            }
            compare(at(cells[0], card)[1], 14)
            verifyStacked(cells, 12)
            compare(card.height, 32 + 54 + 54 + 32 + 3 * 12 + 28)
            compare(row(0).height, 54)
            compare(part("CameraPagePrivacyButton").width, data.width - 68)
            compare(part("CameraPagePrivacyButton").height, 32)

            // "Refresh list" at the left at its natural width.
            const refresh = part("refreshButton")
            compare([refresh.x, refresh.width, refresh.height], [0, Math.ceil(refresh.implicitWidth), 32])

            // The capture card: the resolution row 14 inside, 60 high in all.
            const capture = part("captureCard")
            compare(capture.height, 60)
            const resolution = part("resolutionRow")
            compare(at(resolution, capture), [14, 14])
            compare([resolution.width, resolution.height], [data.width - 68, 32])
            const b720 = resolutionButton(0)
            const b480 = resolutionButton(1)
            compare(b480.x + b480.width, resolution.width)
            compare(b720.x + b720.width + 8, b480.x)
            compare([b720.width, b480.width], [Math.ceil(b720.implicitWidth), Math.ceil(b480.implicitWidth)])
            compare(findChild(part("resolutionRow"), "label").x, 0)
            compare(findChild(part("resolutionRow"), "label").height, 32)
        }

        function test_card_without_cameras_data() {
            return [
                { tag: "privacy button", state: { platform_windows: true }, privacy: true },
                { tag: "no privacy button", state: { platform_windows: false }, privacy: false },
                // The Linux build keeps platform_windows; it has no privacy page to open.
                { tag: "linux", state: { platform_windows: true, platform_linux: true }, privacy: false },
            ]
        }
        function test_card_without_cameras(data) {
            show(data.state)
            const card = part("cameraCard")
            const message = part("NoCameraMessage")
            const expected = [part("NoCameraMessageLoader")]
                .concat(data.privacy ? [part("CameraPagePrivacyButtonLoader")] : [], [part("refreshRow")])
            compare(presentCells(findChild(card, "cardRows")), expected)
            compare(at(expected[0], card), [14, 14])
            verifyStacked(expected, 12)
            compare(card.height, expected.reduce((sum, cell) => sum + cell.height, 0)
                                 + 12 * (expected.length - 1) + 28)
            compare(part("CameraPagePrivacyButton") !== null, data.privacy)
            compare(message.text, noCameraText)
            compare(message.width, 760 - 68)
            compare(String(message.color), "#ffd60a")
            compare(message.font.pixelSize, 13)
            compare(message.wrapMode, Text.WordWrap)
            compare(message.textFormat, Text.PlainText)
            compare(part("cameraRows").count, 0)

            // A listing that finds a camera removes the message; none brings it back.
            shell.set("camera_names", ["Desk Cam"])
            tryCompare(part("NoCameraMessageLoader"), "active", false)
            verify(!part("NoCameraMessageLoader").visible)
            compare(part("CameraPagePrivacyButton") !== null, data.privacy)
            settle()
            verifyStacked(presentCells(findChild(card, "cardRows")), 12)
            shell.set("camera_names", [])
            verify(part("NoCameraMessage") !== null)
        }

        function test_narrow_page_wraps_the_message() {
            show({}, 300)
            const message = part("NoCameraMessage")
            compare(message.width, 300 - 68)
            verify(message.lineCount > 1)
            compare(part("NoCameraMessageLoader").height, message.implicitHeight)
        }

        function test_texts() {
            show({})
            const cases = [
                { name: "TrackingCameraHeader", text: "TRACKING CAMERA", weight: Font.Medium, spacing: 0.4,
                  wrap: Text.NoWrap },
                { name: "CaptureHeader", text: "CAPTURE", weight: Font.Medium, spacing: 0.4, wrap: Text.NoWrap },
                { name: "CameraPageHint", text: cameraHint, weight: Font.Normal, spacing: 0, wrap: Text.WordWrap },
                { name: "CaptureHint", text: captureHint, weight: Font.Normal, spacing: 0, wrap: Text.WordWrap },
            ]
            for (const c of cases) {
                const item = part(c.name)
                compare(item.text, c.text, c.name)
                compare(item.font.pixelSize, 12, c.name)
                compare(item.font.weight, c.weight, c.name)
                fuzzyCompare(item.font.letterSpacing, c.spacing, 0.02, c.name)
                compare(item.wrapMode, c.wrap, c.name)
                compare(String(item.color), "#99ebebf5", c.name)
                compare(item.horizontalAlignment, Text.AlignLeft, c.name)
                compare(item.verticalAlignment, Text.AlignTop, c.name)
            }
            compare(part("refreshButton").text, "Refresh list")
            verify(!part("refreshButton").primary)
            compare(part("CameraPagePrivacyButton").text, "Camera privacy settings")
            verify(!part("CameraPagePrivacyButton").primary)
            const label = findChild(part("resolutionRow"), "label")
            compare(label.text, "Resolution")
            compare(label.font.pixelSize, 15)
            compare(String(label.color), "#ffffff")
            compare(resolutionButton(0).text, "720p")
            compare(resolutionButton(1).text, "480p")
        }

        function test_selection_data() {
            return [
                { tag: "none chosen", name: "", selected: [true, false, false] },
                { tag: "a listed name", name: "Laptop Camera", selected: [false, true, false] },
                { tag: "an unlisted name", name: "Rear Cam", selected: [false, false, false] },
                { tag: "case counts", name: "desk cam", selected: [false, false, false] },
                { tag: "a shared name", name: "USB Camera", selected: [false, false, false], twins: true,
                  twinSelected: [false, true, true] },
            ]
        }
        function test_selection(data) {
            const names = data.twins ? ["Desk Cam", "USB Camera", "USB Camera"] : ["Desk Cam", "Laptop Camera", "USB Camera"]
            show({ camera_names: names, camera_name: data.name })
            const selected = data.twins ? data.twinSelected : data.selected
            for (let i = 0; i < 3; ++i) {
                compare(row(i).name, names[i])
                compare(row(i).index, i)
                compare(row(i).selected, selected[i], "row " + i)
                compare(button(i).text, selected[i] ? "Selected" : "Use", "row " + i)
                compare(button(i).primary, selected[i], "row " + i)
            }
            // The first listed name is selected only while none is chosen.
            AppState.camera_name = ""
            for (let i = 0; i < 3; ++i)
                compare(row(i).selected, i === 0)
            compare(shell.calls.length, 0)
        }

        function test_use_writes_the_name_then_fires() {
            show({ camera_names: ["Desk Cam", "Laptop Camera", "USB Camera"], camera_name: "Desk Cam" })
            // What the settings handler would see when it runs.
            const seen = []
            const listener = () => seen.push([AppState.camera_name, calls().length])
            AppState.camera_nameChanged.connect(listener)
            mouseClick(button(2))
            AppState.camera_nameChanged.disconnect(listener)
            compare(seen, [["USB Camera", 0]])
            compare(calls(), ["settings_changed"])
            compare(shell.calls[0].args, [])
            compare(button(2).text, "Selected")
            compare(button(0).text, "Use")

            // The selected row's button writes the same name and fires again.
            mouseClick(button(2))
            compare(AppState.camera_name, "USB Camera")
            compare(calls(), ["settings_changed", "settings_changed"])
        }

        function test_first_row_selected_by_default_writes_its_name() {
            show({ camera_names: ["Desk Cam", "Laptop Camera"] })
            compare(button(0).text, "Selected")
            mouseClick(button(0))
            compare(AppState.camera_name, "Desk Cam")
            compare(calls(), ["settings_changed"])
        }

        function test_shared_name_rows_write_the_same_name() {
            show({ camera_names: ["USB Camera", "USB Camera"], camera_name: "Other" })
            mouseClick(button(1))
            compare(AppState.camera_name, "USB Camera")
            compare([button(0).text, button(1).text], ["Selected", "Selected"])
        }

        function test_clicks_outside_the_button_do_nothing() {
            show({ camera_names: ["Desk Cam", "Laptop Camera"] })
            mouseClick(findChild(row(1), "thumbnailFrame"))
            mouseClick(findChild(row(1), "name"))
            mouseClick(findChild(row(1), "spacer"))
            mouseClick(part("cameraCard"), 3, 3)
            compare(shell.calls.length, 0)
            compare(AppState.camera_name, "")
        }

        function test_resolution_data() {
            return [
                { tag: "720p", value: 0, primary: [true, false] },
                { tag: "480p", value: 1, primary: [false, true] },
                { tag: "another value", value: 7, primary: [false, false] },
            ]
        }
        function test_resolution(data) {
            show({ camera_resolution: data.value })
            const buttons = [resolutionButton(0), resolutionButton(1)]
            compare(buttons.map(b => b.primary), data.primary)
            compare(buttons.map(b => String(findChild(b, "background").color)),
                    data.primary.map(p => p ? "#ee6600" : "#2c2c2e"))
            for (const [i, b] of buttons.entries()) {
                const seen = []
                const listener = () => seen.push([AppState.camera_resolution, calls().length])
                AppState.camera_resolutionChanged.connect(listener)
                shell.clear()
                mouseClick(b)
                AppState.camera_resolutionChanged.disconnect(listener)
                compare(AppState.camera_resolution, i)
                compare(calls(), ["settings_changed"])
                // Written before the fire, unless it held that value already.
                if (data.value !== i || seen.length > 0)
                    compare(seen, [[i, 0]])
                compare(buttons.map(x => x.primary), [i === 0, i === 1])
                // The highlighted button fires again.
                mouseClick(b)
                compare(calls(), ["settings_changed", "settings_changed"])
                compare(AppState.camera_resolution, i)
            }
        }

        function test_refresh_and_privacy_fire_once_a_click() {
            show({ camera_names: ["Desk Cam"] })
            mouseClick(part("refreshButton"))
            compare(calls(), ["refresh_cameras"])
            mouseClick(part("CameraPagePrivacyButton"))
            mouseClick(part("CameraPagePrivacyButton"))
            compare(calls(), ["refresh_cameras", "open_camera_privacy_settings", "open_camera_privacy_settings"])
            for (const call of shell.calls)
                compare(call.args, [])
            // Nothing changes until a listing arrives.
            compare(part("cameraRows").count, 1)
        }

        function test_thumbnails() {
            show({ camera_names: ["Desk Cam", "Laptop Camera", "USB Camera"],
                   camera_thumbnails: [face_fixture, ""] })
            const placeholder = r => findChild(row(r), "placeholder")
            for (let i = 0; i < 3; ++i) {
                compare(placeholder(i).text, "…")
                compare([placeholder(i).width, placeholder(i).height], [96, 54])
                compare(placeholder(i).font.pixelSize, 16)
                compare(String(placeholder(i).color), "#99ebebf5")
                const frame = findChild(row(i), "thumbnailFrame")
                compare([frame.x, frame.y, frame.width, frame.height], [0, 0, 96, 54])
                compare(String(frame.color), "#000000")
                compare(String(frame.border.color), "#1fffffff")
                compare([frame.border.width, frame.radius], [1, 6])
            }
            // The photo covers the whole frame, cut rather than squeezed.
            const face = findChild(row(0), "CameraRowThumbnail")
            verify(face !== null)
            const image = findChild(face, "image")
            tryCompare(image, "status", Image.Ready)
            compare(image.fillMode, Image.PreserveAspectCrop)
            compare([image.width, image.height], [96, 54])
            verify(image.paintedWidth >= 96 && image.paintedHeight >= 54)
            compare(image.sourceSize.width / image.sourceSize.height, 512 / 600)
            // An empty entry has no source and leaves the placeholder showing.
            const empty = findChild(row(1), "CameraRowThumbnail")
            verify(empty !== null)
            compare(String(findChild(empty, "image").source), "")
            compare(findChild(empty, "image").status, Image.Null)
            // No entry: no thumbnail.
            compare(findChild(row(2), "CameraRowThumbnail"), null)

            // A new listing empties the list: every frame shows "…" again.
            shell.set("camera_thumbnails", [])
            tryVerify(() => findChild(row(0), "CameraRowThumbnail") === null)
            shell.set("camera_thumbnails", ["", "", face_fixture])
            verify(findChild(row(2), "CameraRowThumbnail") !== null)
            tryCompare(findChild(findChild(row(2), "CameraRowThumbnail"), "image"), "status", Image.Ready)
        }

        // Under X11, where the rounded clip draws: the photo fills the frame's
        // inside to its edges; the corners stay round.
        function test_thumbnail_pixels() {
            if (Qt.platform.pluginName !== "xcb")
                skip("graphical effects draw only under X11")
            show({ camera_names: ["Desk Cam", "Laptop Camera"], camera_thumbnails: [face_fixture, ""] })
            tryCompare(findChild(findChild(row(0), "CameraRowThumbnail"), "image"), "status", Image.Ready)
            waitForRendering(scene)
            const image = grabImage(scene)
            const rgb = (item, x, y) => {
                const p = item.mapToItem(scene, x, y)
                return [image.red(p.x, p.y), image.green(p.x, p.y), image.blue(p.x, p.y)]
            }
            const face = findChild(row(0), "thumbnailFrame")
            // Not the frame's black anywhere inside its border, the face in the middle.
            for (const [x, y] of [[2, 27], [93, 27], [48, 2], [48, 51], [3, 3], [92, 50]]) {
                const c = rgb(face, x, y)
                verify(c[0] + c[1] + c[2] > 20, "photo at " + x + "," + y + ": " + c)
            }
            const middle = rgb(face, 48, 27)
            verify(middle[0] > 100, "face: " + middle)
            // Outside the rounded corner: the card shows through.
            for (const channel of rgb(face, 0, 0))
                verify(Math.abs(channel - 0x1c) <= 8, "corner: " + rgb(face, 0, 0))
            // An empty entry: the black frame.
            compare(rgb(findChild(row(1), "thumbnailFrame"), 10, 10), [0, 0, 0])
        }

        function test_row_cells() {
            show({ camera_names: ["Desk Cam", "Laptop Camera"], camera_name: "Laptop Camera" })
            for (let i = 0; i < 2; ++i) {
                const r = row(i)
                const name = findChild(r, "name")
                compare(name.x, 96 + 8)
                compare(name.width, Math.ceil(name.implicitWidth))
                compare([name.y, name.height], [0, 54])
                compare(name.font.pixelSize, 15)
                compare(String(name.color), "#ffffff")
                compare(name.verticalAlignment, Text.AlignVCenter)
                compare(name.textFormat, Text.PlainText)
                const b = button(i)
                const cell = findChild(r, "buttonCell")
                // The button ends at the row's right edge, level with the thumbnail's top.
                fuzzyCompare(cell.x + cell.width, r.width, 1)
                compare(cell.width, Math.max(b.implicitWidth, 40))
                compare([b.x, b.y, b.width, b.height], [0, 0, cell.width, 32])
                compare(findChild(r, "spacer").x, name.x + name.width + 8)
            }
        }

        function test_markup_in_a_name_is_plain_text() {
            show({ camera_names: ["Rear <i>Cam</i> & <img src=\"http://127.0.0.1:9/x.png\">"] })
            const name = findChild(row(0), "name")
            compare(name.text, "Rear <i>Cam</i> & <img src=\"http://127.0.0.1:9/x.png\">")
            compare(name.textFormat, Text.PlainText)
        }

        function test_many_cameras_scroll() {
            const names = []
            for (let i = 0; i < 12; ++i)
                names.push("Camera " + i)
            show({ camera_names: names }, 1000, 500)
            const scroll = part("scrollView")
            verify(scroll.contentHeight > 500)
            compare(part("cameraCard").height, 32 + 12 * 54 + 32 + 13 * 12 + 28)
            scroll.contentY = scroll.contentHeight - scroll.height
            const last = row(11)
            verify(last.mapToItem(scroll, 0, 0).y + 54 <= 500)
        }

        function test_narrow_page_scrolls_sideways() {
            const name = "A camera with a rather long name that does not fit"
            show({ camera_names: [name] }, 300)
            const scroll = part("scrollView")
            const r = row(0)
            verify(scroll.contentWidth > 300)
            // Layouts give whole pixels.
            fuzzyCompare(scroll.contentWidth, r.minimum_width + 28 + 40, 1)
            // The column and the row keep the page's width; the name and the
            // button reach past the card, and the content as far as their end.
            compare(part("contentColumn").width, 300 - 40)
            compare(r.width, 300 - 68)
            compare(findChild(r, "name").width, Math.ceil(findChild(r, "name").implicitWidth))
            compare(row(0).x, 0)
            const b = button(0)
            fuzzyCompare(b.mapToItem(scroll.contentItem, b.width, 0).x, scroll.contentWidth - 34, 1)
            scroll.contentX = scroll.contentWidth - scroll.width
            compare(scroll.contentX, scroll.contentWidth - 300)
        }

        function test_size_report() {
            show({ camera_names: ["Desk Cam"] })
            const column = part("contentColumn")
            compare(page.Layout.minimumWidth, 0)
            compare(page.Layout.minimumHeight, 0)
            compare(page.implicitWidth, column.implicitWidth)
            compare(page.implicitHeight, column.implicitHeight)
            compare(page.Layout.preferredHeight, column.implicitHeight)
            verify(page.Layout.fillWidth && page.Layout.fillHeight)
        }

        function test_coming_back_rebuilds_at_the_top() {
            const names = []
            for (let i = 0; i < 12; ++i)
                names.push("Camera " + i)
            show({ camera_names: names, camera_name: "Camera 3", camera_resolution: 1 }, 1000, 400)
            const first = page
            part("scrollView").contentY = 300
            AppState.settings_page = 0
            tryVerify(() => findChild(sheet, "pageArea").item !== first)
            AppState.settings_page = 2
            page = findChild(sheet, "pageArea").item
            verify(page !== null && page !== first)
            settle()
            compare(part("scrollView").contentY, 0)
            compare(part("cameraRows").count, 12)
            compare(button(3).text, "Selected")
            verify(resolutionButton(1).primary)
            compare(shell.calls.length, 0)
        }
    }
}
