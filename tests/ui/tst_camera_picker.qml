import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the sheet lives in this scene, over a
// recording item that must stay out of reach.
Item {
    id: scene
    width: 1000
    height: 800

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
        CameraPickerSheet { anchors.fill: parent }
    }

    TestCase {
        name: "CameraPicker"
        when: windowShown

        property var sheet: null

        readonly property string foundText: "Talvor found more than one camera. Pick the one pointing at you — each thumbnail is a look through that camera. You can change it later in Settings → Camera."

        function init() {
            failOnWarning(/.*/)
            scene.width = 1000
            scene.height = 800
            beneath.presses = 0
            beneath.wheels = 0
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        // Sets AppState members, then builds a fresh sheet.
        function show(state) {
            AppState.camera_picker_visible = true
            for (const name in state) {
                if (!shell.set(name, state[name]))
                    fail("cannot set " + name)
            }
            sheet = createTemporaryObject(sheetComponent, scene)
            verify(sheet !== null)
            return sheet
        }
        function part(name) { return findChild(sheet, name) }
        function panel() { return part("panel") }
        function row(i) { return part("CameraChoiceRow" + i) }
        function calls() { return shell.calls.map(c => [c.callback].concat(c.args)) }
        function rect(item, ancestor) {
            const p = item.mapToItem(ancestor, 0, 0)
            return [p.x, p.y, item.width, item.height]
        }
        function cameras(n) {
            const names = []
            for (let i = 0; i < n; ++i)
                names.push("Camera " + i)
            return names
        }

        function test_geometry_data() {
            return [
                { tag: "600 x 580", width: 600, height: 580, panel: [40, 30, 520, 520] },
                { tag: "1000 x 800", width: 1000, height: 800, panel: [240, 140, 520, 520] },
                { tag: "500 x 400", width: 500, height: 400, panel: [40, 30, 420, 340] },
            ]
        }
        function test_geometry(data) {
            scene.width = data.width
            scene.height = data.height
            show({ camera_names: ["Desk Cam", "Laptop Camera"] })
            const picker = part("CameraPicker")
            compare(rect(picker, sheet), [0, 0, data.width, data.height])
            compare(rect(part("backdrop"), sheet), [0, 0, data.width, data.height])
            compare(String(part("backdrop").color), "#b3000000")
            compare(rect(part("blocker"), sheet), [0, 0, data.width, data.height])
            const p = panel()
            compare(rect(p, sheet), data.panel)
            compare(rect(part("panelShadow"), sheet), data.panel)
            compare(part("panelShadow").radius, 24)
            compare(part("panelShadow").blur, 40)
            compare(String(part("panelShadow").color), "#cc000000")
            compare(p.radius, 24)
            compare(String(p.color), "#1c1c1e")
            compare(p.border.width, 1)
            compare(String(p.border.color), "#1fffffff")
            const pw = data.panel[2]
            const ph = data.panel[3]

            compare(rect(part("header"), p), [0, 0, pw, 52])
            const title = part("title")
            compare(title.text, "Choose a Camera")
            compare(title.font.pixelSize, 17)
            compare(title.font.weight, Font.DemiBold)
            compare(String(title.color), "#ffffff")
            compare([title.width, title.height], [title.implicitWidth, title.implicitHeight])
            compare(title.x, (pw - title.width) / 2)
            compare(title.y, (52 - title.height) / 2)
            compare(rect(part("body"), p), [0, 52, pw, ph - 52])

            // Message, list and buttons from 8 down, 14 apart, 24 in from the sides.
            const message = part("message")
            const list = part("cameraList")
            const buttons = part("buttonRow")
            compare(rect(message, part("body")), [24, 8, pw - 48, Math.ceil(message.implicitHeight)])
            compare(rect(list, part("body")), [24, 8 + message.height + 14, pw - 48, 2 * 54 + 10])
            compare(rect(buttons, part("body")), [24, list.y + list.height + 14, pw - 48, 32])
            // What is left stays empty below the buttons.
            verify(buttons.y + 32 + 24 <= part("body").height)

            // Rows as wide as the list, 10 apart.
            for (let i = 0; i < 2; ++i)
                compare(rect(row(i), list.contentItem), [0, i * 64, pw - 48, 54])
            compare(list.contentHeight, 118)

            // "Use the first camera" at the left end, "Refresh list" at the right.
            const first = part("useFirstButton")
            const refresh = part("refreshButton")
            compare([first.x, first.y, first.width, first.height], [0, 0, first.implicitWidth, 32])
            compare([refresh.y, refresh.width, refresh.height], [0, refresh.implicitWidth, 32])
            compare(refresh.x + refresh.width, pw - 48)
            compare(first.text, "Use the first camera")
            compare(refresh.text, "Refresh list")
            verify(!first.primary && !refresh.primary)
        }

        function test_row_form() {
            show({ camera_names: ["Desk Cam", "Laptop Camera"], camera_name: "Laptop Camera",
                   camera_thumbnails: [face_fixture] })
            for (let i = 0; i < 2; ++i) {
                const r = row(i)
                compare(r.name, ["Desk Cam", "Laptop Camera"][i])
                compare(r.index, i)
                const name = findChild(r, "name")
                compare(name.x, 96 + 10)
                const b = findChild(r, "button")
                const cell = findChild(r, "buttonCell")
                // Always "Use" in the primary look, centred in the row: 11 above and below.
                compare(b.text, "Use")
                verify(b.primary)
                compare(b.mapToItem(r, 0, 0).y, 11)
                compare(b.height, 32)
                compare(cell.height, 54)
                compare(b.width, cell.width)
                fuzzyCompare(cell.x + cell.width, r.width, 1)
                compare(findChild(r, "spacer").x, name.x + name.width + 10)
            }
            const face = findChild(row(0), "CameraChoiceThumbnail")
            verify(face !== null)
            tryCompare(findChild(face, "image"), "status", Image.Ready)
            compare(findChild(row(1), "CameraChoiceThumbnail"), null)
        }

        function test_messages_data() {
            return [
                { tag: "several cameras", missing: "", text: foundText, color: "#99ebebf5" },
                { tag: "a missing camera", missing: "Desk Cam",
                  text: "“Desk Cam” is no longer available, so tracking cannot continue with it. Pick another camera, or plug it back in and refresh.",
                  color: "#ffd60a" },
                { tag: "markup in the name", missing: "Rear <i>Cam</i> & Co",
                  text: "“Rear <i>Cam</i> & Co” is no longer available, so tracking cannot continue with it. Pick another camera, or plug it back in and refresh.",
                  color: "#ffd60a" },
                { tag: "spaces kept", missing: "  Cam  ",
                  text: "“  Cam  ” is no longer available, so tracking cannot continue with it. Pick another camera, or plug it back in and refresh.",
                  color: "#ffd60a" },
            ]
        }
        function test_messages(data) {
            show({ camera_names: ["Laptop Camera", "USB Camera"], missing_camera_name: data.missing })
            const message = part("message")
            compare(message.text, data.text)
            compare(String(message.color), data.color)
            compare(message.textFormat, Text.PlainText)
            compare(message.font.pixelSize, 14)
            compare(message.font.weight, Font.Normal)
            compare(message.wrapMode, Text.WordWrap)
            compare(message.horizontalAlignment, Text.AlignLeft)
            compare(message.Accessible.name, data.text)
            // Found again while shown: the sheet stays and says so.
            shell.set("missing_camera_name", "")
            compare(message.text, foundText)
            compare(String(message.color), "#99ebebf5")
        }

        function test_a_long_missing_name_pushes_the_list_down() {
            show({ camera_names: ["Laptop Camera"] })
            const before = part("cameraList").y
            shell.set("missing_camera_name", "A camera whose name goes on and on ".repeat(6))
            verify(part("message").lineCount > 3)
            compare(part("cameraList").y, 8 + part("message").height + 14)
            verify(part("cameraList").y > before)
        }

        function test_use_the_first_camera_data() {
            return [
                { tag: "no camera", names: [], calls: [["camera_picker_dismissed"]] },
                { tag: "one camera", names: ["Desk Cam"], calls: [["camera_chosen", 0]] },
                { tag: "three cameras", names: ["Desk Cam", "Laptop Camera", "USB Camera"],
                  calls: [["camera_chosen", 0]] },
            ]
        }
        function test_use_the_first_camera(data) {
            show({ camera_names: data.names, camera_name: "Old Cam" })
            mouseClick(part("useFirstButton"))
            compare(calls(), data.calls)
            // The picker writes nothing itself.
            compare(AppState.camera_name, "Old Cam")
            verify(AppState.camera_picker_visible)
        }

        function test_rows_choose_by_position() {
            show({ camera_names: ["USB Camera", "USB Camera", "Desk Cam"] })
            mouseClick(findChild(row(1), "button"))
            mouseClick(findChild(row(2), "button"))
            mouseClick(findChild(row(0), "button"))
            compare(calls(), [["camera_chosen", 1], ["camera_chosen", 2], ["camera_chosen", 0]])
            compare(AppState.camera_name, "")
        }

        function test_refresh() {
            show({ camera_names: ["Desk Cam"] })
            mouseClick(part("refreshButton"))
            mouseClick(part("refreshButton"))
            compare(calls(), [["refresh_cameras"], ["refresh_cameras"]])
            // A new listing rebuilds the rows.
            shell.set("camera_names", ["Laptop Camera", "USB Camera"])
            tryVerify(() => row(1) !== null && row(1).name === "USB Camera")
            compare(row(0).name, "Laptop Camera")
        }

        function test_empty_list() {
            show({})
            compare(part("cameraList").height, 0)
            const list = part("cameraList")
            compare(part("buttonRow").y, list.y + 14)
        }

        function test_many_rows_scroll() {
            scene.width = 600
            scene.height = 580
            show({ camera_names: cameras(8) })
            const body = part("body")
            const message = part("message")
            const list = part("cameraList")
            const buttons = part("buttonRow")
            compare(message.height, Math.ceil(message.implicitHeight))
            compare(buttons.height, 32)
            // The list takes what the message and the buttons leave.
            compare(list.height, body.height - 8 - 24 - 2 * 14 - message.height - 32)
            compare(buttons.y + 32 + 24, body.height)
            compare(list.contentHeight, 8 * 64 - 10)
            verify(list.contentHeight > list.height)
            // It scrolls by the wheel and by dragging.
            mouseWheel(list, 50, 50, 0, -120)
            tryVerify(() => list.contentY > 0)
            list.contentY = 0
            mouseDrag(list, 200, list.height - 10, 0, -100)
            tryVerify(() => list.contentY > 0)
            compare(beneath.wheels, 0)
            compare(beneath.presses, 0)
        }

        function test_nothing_beneath_is_reached() {
            show({ camera_names: ["Desk Cam", "Laptop Camera"] })
            const p = panel()
            const points = [[5, 5], [scene.width - 5, scene.height - 5],
                            [p.x + 10, p.y + 10], [p.x + p.width / 2, p.y + 26],
                            [p.x + 30, p.y + p.height - 10]]
            for (const [x, y] of points) {
                mouseMove(scene, x, y)
                verify(!beneath.containsMouse, "hover at " + x + "," + y)
                mouseClick(scene, x, y)
                mouseClick(scene, x, y, Qt.RightButton)
                mouseWheel(scene, x, y, 0, -120)
            }
            // The list cannot scroll its two rows: its wheel stops there too.
            const list = part("cameraList")
            mouseWheel(list, 50, 20, 0, -120)
            mouseClick(findChild(row(0), "name"))
            compare(beneath.presses, 0)
            compare(beneath.wheels, 0)
            compare(shell.calls.length, 0)
            verify(AppState.camera_picker_visible)
        }
    }
}
