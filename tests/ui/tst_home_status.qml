import QtQuick
import QtTest
import Talvor

// The status line, the message column's cells from the no-answer text down,
// and the camera menu; the home view lives in this scene, since TestCase
// itself is invisible.
Item {
    id: scene
    width: 1180
    height: 820

    Component {
        id: homeComponent
        HomeView {}
    }

    TestCase {
        id: testCase
        name: "HomeStatus"
        when: windowShown

        property var home: null
        // What the handlers saw when they ran.
        property int pageWhenOpened: -1
        property string nameAtCall: ""

        Connections {
            target: AppState
            function onSettings_openChanged() { testCase.pageWhenOpened = AppState.settings_page }
        }
        Connections {
            target: shell
            function onCallsChanged() { testCase.nameAtCall = AppState.camera_name }
        }

        function initTestCase() {
            AnimationClock.frozen = true
        }
        function init() {
            failOnWarning(/.*/)
            AnimationClock.seconds = 0
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        function make(w, h) {
            home = createTemporaryObject(homeComponent, scene, { width: w || 1180, height: h || 820 })
            verify(home !== null)
            return home
        }
        function part(name, under) {
            const item = findChild(under || home, name)
            verify(item !== null, name)
            return item
        }
        function at(item) { return item.mapToItem(home, 0, 0) }
        function names() { return shell.calls.map(c => c.callback) }
        function apply(state) {
            AppState.sim_connected = state.connected !== false
            AppState.tracking_running = !!state.running
            AppState.tracking_readying = !!state.readying
            AppState.tracking_paused = !!state.paused
            AppState.camera_waiting = !!state.stalled
            AppState.no_face = !!state.no_face
            AppState.tracking_face_lost = !!state.face_lost
            AppState.camera_fps = state.cam === undefined ? 30 : state.cam
            AppState.camera_status_text = state.status === undefined ? "camera: Desk Cam" : state.status
        }

        // ---- status line ----

        readonly property var statusItems: ["WarningMark", "PausedLabel", "SimFpsValue", "SimFpsTag", "FpsSeparator",
                                            "CameraFpsValue", "CameraFpsTag", "FpsValue", "FpsTag"]

        function test_status_line_data() {
            const grey = "#8e8e93", red = "#e60000", amber = "#d9a600", green = "#00b300"
            return [
                { tag: "disconnected", connected: false, paused: false, source: 0, sim: 60, cam: 30,
                  shown: ["WarningMark"], texts: ["⚠"], fill: grey },
                { tag: "disconnected and paused", connected: false, paused: true, source: 2, sim: 60, cam: 30,
                  shown: ["WarningMark"], texts: ["⚠"], fill: grey },
                { tag: "paused, both", connected: true, paused: true, source: 2, sim: 60, cam: 30,
                  shown: ["PausedLabel"], texts: ["Paused"], fill: grey },
                { tag: "camera 19", connected: true, source: 1, sim: 90, cam: 19,
                  shown: ["FpsValue", "FpsTag"], texts: ["19", "FPS"], fill: red },
                { tag: "camera 20", connected: true, source: 1, sim: 90, cam: 20,
                  shown: ["FpsValue", "FpsTag"], texts: ["20", "FPS"], fill: amber },
                { tag: "camera 29", connected: true, source: 1, sim: 90, cam: 29,
                  shown: ["FpsValue", "FpsTag"], texts: ["29", "FPS"], fill: amber },
                { tag: "camera 30", connected: true, source: 1, sim: 90, cam: 30,
                  shown: ["FpsValue", "FpsTag"], texts: ["30", "FPS"], fill: green },
                { tag: "camera 0", connected: true, source: 1, sim: 90, cam: 0,
                  shown: ["FpsValue", "FpsTag"], texts: ["0", "FPS"], fill: red },
                { tag: "simulator 24", connected: true, source: 0, sim: 24, cam: 70,
                  shown: ["FpsValue", "FpsTag"], texts: ["24", "FPS"], fill: amber },
                { tag: "both, simulator 55", connected: true, source: 2, sim: 55, cam: 14,
                  shown: ["SimFpsValue", "SimFpsTag", "FpsSeparator", "CameraFpsValue", "CameraFpsTag"],
                  texts: ["55", "SIM", "·", "14", "CAM"], fill: green },
                { tag: "both, simulator 18", connected: true, source: 2, sim: 18, cam: 30,
                  shown: ["SimFpsValue", "SimFpsTag", "FpsSeparator", "CameraFpsValue", "CameraFpsTag"],
                  texts: ["18", "SIM", "·", "30", "CAM"], fill: red },
                { tag: "source 3 as 0", connected: true, source: 3, sim: 24, cam: 70,
                  shown: ["FpsValue", "FpsTag"], texts: ["24", "FPS"], fill: amber },
                { tag: "negative", connected: true, source: 0, sim: -5, cam: 30,
                  shown: ["FpsValue", "FpsTag"], texts: ["-5", "FPS"], fill: red },
            ]
        }
        function test_status_line(data) {
            make()
            AppState.sim_connected = data.connected
            AppState.tracking_paused = !!data.paused
            AppState.fps_source = data.source
            AppState.sim_fps = data.sim
            AppState.camera_fps = data.cam
            const status = part("StatusLine")
            compare(String(status.status_color), data.fill)
            compare(String(part("background", status).color), data.fill)

            const shown = statusItems.filter(n => part(n, status).item !== null)
            compare(shown, data.shown)
            const items = shown.map(n => part(n, status))
            compare(items.map(i => i.item.text), data.texts)
            for (const item of items) {
                compare(item.item.textFormat, Text.PlainText)
                compare(item.width, Math.ceil(item.item.implicitWidth))
                compare(item.height, 32)
                compare(String(item.item.color), item.objectName === "WarningMark" ? "#ff453a" : "#ffffff")
                compare(item.item.font.family, item.objectName === "WarningMark" ? Qt.application.font.family
                                                                                 : "Menlo")
            }
            // 4 apart, the row centred; the pill is 10 wider at each end, at least 56.
            let total = 0
            for (let i = 0; i < items.length; ++i) {
                total += items[i].width
                if (i > 0)
                    compare(at(items[i]).x, at(items[i - 1]).x + items[i - 1].width + 4, items[i].objectName)
            }
            total += 4 * (items.length - 1)
            compare(status.content_width, total)
            compare(status.width, Math.max(56, total + 20))
            const left = at(items[0]).x - at(status).x
            const right = at(status).x + status.width - (at(items[items.length - 1]).x + items[items.length - 1].width)
            fuzzyCompare(left, right, 1e-6)
            verify(left >= 10)
        }

        function test_status_line_fonts() {
            make()
            AppState.sim_connected = true
            AppState.fps_source = 2
            const status = part("StatusLine")
            const sizes = { SimFpsValue: 14, SimFpsTag: 8, FpsSeparator: 12, CameraFpsValue: 14, CameraFpsTag: 8 }
            for (const name in sizes) {
                const text = part(name, status).item
                compare(text.font.pixelSize, sizes[name], name)
                compare(text.font.weight, sizes[name] === 14 ? Font.DemiBold : Font.Normal, name)
                compare(text.verticalAlignment, Text.AlignVCenter, name)
            }
            AppState.tracking_paused = true
            compare(part("PausedLabel", status).item.font.weight, Font.DemiBold)
            AppState.sim_connected = false
            compare(part("WarningMark", status).item.font.pixelSize, 14)
            // The lone mark sits in the middle of the 56 px pill.
            compare(status.width, 56)
        }

        function test_status_line_click_anywhere() {
            make()
            const status = part("StatusLine")
            compare(part("StatusTouchArea", status).cursorShape, Qt.PointingHandCursor)
            for (const x of [3, 28, 53]) {
                shell.clear()
                mouseClick(status, x, 16)
                compare(names(), ["xplane_reconnect"], "x " + x)
            }
            AppState.sim_connected = true
            AppState.fps_source = 2
            for (const x of [3, status.width / 2, status.width - 3]) {
                shell.clear()
                mouseClick(status, x, 16)
                compare(names(), ["start_pause_toggle"], "x " + x)
            }
        }

        // ---- message column ----

        function test_no_answer_wording_data() {
            const auto = "X-Plane did not answer over the Web API or UDP. Make sure X-Plane is running and has finished loading."
            const web = (port) => "X-Plane did not answer on its Web API (port " + port
                        + "). Make sure X-Plane 12.1.4 or later is running and has finished loading, or try Auto mode."
            return [
                { tag: "auto", mode: 0, port: "8086", text: auto },
                { tag: "udp", mode: 1, port: "8086",
                  text: "X-Plane did not answer over UDP. Make sure X-Plane is running and has finished loading, or try Auto mode." },
                { tag: "web api", mode: 2, port: "8086", text: web("8086") },
                { tag: "web api, markup in the port", mode: 2, port: "80<b>8</b>6", text: web("80<b>8</b>6") },
                { tag: "web api, empty port", mode: 2, port: "", text: web("") },
                { tag: "3", mode: 3, port: "8086", text: auto },
                { tag: "-1", mode: -1, port: "8086", text: auto },
            ]
        }
        function test_no_answer_wording(data) {
            make()
            AppState.connection_mode = data.mode
            AppState.xplane_port = data.port
            const text = part("XPlaneNoAnswerText").item
            compare(text.text, data.text)
            compare(text.textFormat, Text.PlainText)
            compare(text.wrapMode, Text.WordWrap)
            compare(text.x, 40)
            compare(text.width, 1100)
            compare(text.font.pixelSize, 14)
            compare(text.font.weight, Font.DemiBold)
            compare(String(text.color), "#ffd60a")
            compare(text.horizontalAlignment, Text.AlignHCenter)
            // Shown literally: the plain text is as wide as the markup.
            if (data.port.indexOf("<") >= 0)
                verify(text.text.indexOf("<b>") > 0)
        }

        readonly property var cells: ["XPlaneNoAnswerText", "OpenConnectionSettingsLink", "CameraNoPictureText",
                                      "NoFaceText", "CameraFpsLine", "CameraErrorPanel", "TrackingWarning"]

        function test_cells_by_state_data() {
            // shown: no answer, link, no picture, no face, fps line, panel, warning
            return [
                { tag: "disconnected, stopped", state: { connected: false }, shown: [1, 1, 0, 0, 0, 0, 0] },
                { tag: "connected, stopped, stalled", state: { stalled: true }, shown: [0, 0, 0, 0, 0, 0, 0] },
                { tag: "running", state: { running: true }, shown: [0, 0, 0, 0, 0, 0, 0] },
                { tag: "running, stalled", state: { running: true, stalled: true }, shown: [0, 0, 1, 0, 1, 1, 0] },
                { tag: "stalled while paused", state: { running: true, paused: true, stalled: true },
                  shown: [0, 0, 0, 0, 0, 0, 0] },
                { tag: "stalled in the countdown", state: { readying: true, stalled: true, no_face: true },
                  shown: [0, 0, 1, 0, 1, 1, 0] },
                { tag: "readying", state: { readying: true }, shown: [0, 0, 0, 0, 1, 0, 0] },
                { tag: "readying, no face", state: { readying: true, no_face: true }, shown: [0, 0, 0, 1, 1, 0, 0] },
                { tag: "fps 0 with no face", state: { readying: true, no_face: true, cam: 0 },
                  shown: [0, 0, 0, 0, 1, 0, 0] },
                { tag: "empty status text", state: { readying: true, status: "" }, shown: [0, 0, 0, 0, 0, 0, 0] },
                { tag: "stalled, empty status", state: { running: true, stalled: true, status: "" },
                  shown: [0, 0, 1, 0, 0, 1, 0] },
                { tag: "face lost", state: { running: true, face_lost: true }, shown: [0, 0, 0, 0, 0, 0, 1] },
                { tag: "face lost while paused", state: { running: true, paused: true, face_lost: true },
                  shown: [0, 0, 0, 0, 0, 0, 0] },
                { tag: "face lost while readying", state: { running: true, readying: true, face_lost: true },
                  shown: [0, 0, 0, 0, 1, 0, 0] },
                { tag: "face lost, stalled", state: { running: true, stalled: true, face_lost: true },
                  shown: [0, 0, 1, 0, 1, 1, 1] },
                { tag: "everything, disconnected", state: { connected: false, running: true, stalled: true, face_lost: true },
                  shown: [1, 1, 1, 0, 1, 1, 1] },
            ]
        }
        function test_cells_by_state(data) {
            make()
            apply(data.state)
            const shown = cells.map(n => part(n).item !== null ? 1 : 0)
            compare(shown, data.shown)
            // Present cells 10 apart in order, absent ones take no room;
            // the banner or the aircraft name comes first.
            let bottom = AppState.sim_connected ? part("AircraftName").height : part("XPlaneBanner").height
            for (const name of cells) {
                const cell = part(name)
                if (!cell.item)
                    continue
                compare(cell.y, bottom + 10, name)
                compare(cell.height, cell.item.height, name)
                verify(cell.height > 0, name)
                bottom = cell.y + cell.height
            }
        }

        function test_fps_line_texts_data() {
            return [
                { tag: "readying", state: { readying: true, cam: 30 }, text: "camera: Desk Cam  ·  30 fps" },
                { tag: "readying, no face, 0 fps", state: { readying: true, no_face: true, cam: 0 },
                  text: "camera: Desk Cam  ·  0 fps  ·  no face" },
                { tag: "stalled while running", state: { running: true, stalled: true, no_face: true, cam: 0 },
                  text: "camera: Desk Cam" },
                { tag: "opening, stalled in the countdown", state: { readying: true, stalled: true, cam: 0, status: "opening Desk Cam…" },
                  text: "opening Desk Cam…  ·  0 fps" },
                { tag: "markup in the status", state: { readying: true, cam: 12, status: "camera: <i>Cam</i>" },
                  text: "camera: <i>Cam</i>  ·  12 fps" },
            ]
        }
        function test_fps_line_texts(data) {
            make()
            apply(data.state)
            const line = part("CameraFpsLine").item
            compare(line.text, data.text)
            compare(line.textFormat, Text.PlainText)
            compare(line.font.family, "Menlo")
            compare(line.font.pixelSize, 11)
            compare(line.wrapMode, Text.NoWrap)
            compare(line.width, 1180)
            compare(line.x, 0)
            compare(String(line.color), "#ffd60a")
        }

        function test_no_picture_and_no_face_texts() {
            make()
            apply({ running: true, stalled: true })
            const text = part("CameraNoPictureText").item
            compare(text.text, "The camera is on, but no picture is coming from it. Close other apps that may be using it and check the camera permission in System Settings.")
            AppState.platform_windows = true
            compare(text.text, "The camera is on, but no picture is coming from it. Close other apps that may be using it (Discord, Teams, OBS) and make sure Windows allows camera access.")
            // The Linux build keeps platform_windows; its advice is its own.
            AppState.platform_linux = true
            compare(text.text, "The camera is on, but no picture is coming from it. Close other apps that may be using it and make sure your user may open the /dev/video devices (usually as a member of the video group).")
            compare(text.x, 40)
            compare(text.width, 1100)
            apply({ readying: true, no_face: true })
            const noFace = part("NoFaceText").item
            compare(noFace.text, "The camera works, but no face is found. Face the camera and check the lighting.")
            compare(noFace.wrapMode, Text.WordWrap)
            compare(String(noFace.color), "#ffd60a")
        }

        function test_connection_link() {
            make()
            AppState.settings_open = true
            AppState.settings_page = 1
            const link = part("OpenConnectionSettingsLink").item
            compare(link.text, "Open Connection settings")
            compare(String(link.color), "#ee6600")
            compare(link.width, 1180)
            compare(link.font.weight, Font.DemiBold)
            const touch = part("touch", link)
            compare(touch.width, 1180)
            compare(touch.cursorShape, Qt.ArrowCursor)
            // Far left of the words: the whole row is the link.
            mouseClick(link, 5, link.height / 2)
            compare(AppState.settings_page, 3)
            compare(AppState.settings_open, true)
            compare(names(), [])

            // The page is written before the sheet opens.
            AppState.settings_open = false
            AppState.settings_page = 0
            pageWhenOpened = -1
            mouseClick(link, 1175, link.height / 2)
            compare(pageWhenOpened, 3)
            compare(AppState.settings_open, true)
        }

        function test_wrapped_cells_in_a_narrow_view() {
            make(320, 820)
            apply({ connected: false, running: true, stalled: true, no_face: true })
            AppState.platform_windows = true
            for (const name of ["XPlaneNoAnswerText", "CameraNoPictureText"]) {
                const cell = part(name)
                const text = cell.item
                compare(text.width, 240, name)
                verify(text.lineCount > 2, name)
                compare(cell.height, text.contentHeight, name)
            }
            apply({ readying: true, no_face: true })
            const noFace = part("NoFaceText")
            verify(noFace.item.lineCount > 1)
            compare(noFace.height, noFace.item.contentHeight)
            compare(part("CameraFpsLine").y, noFace.y + noFace.height + 10)
        }

        // ---- camera error panel and tracking warning ----

        function test_error_panel_buttons() {
            // The view is made in this state: the panel starts with both buttons.
            AppState.platform_windows = true
            apply({ running: true, stalled: true })
            make()
            const panel = part("CameraErrorPanel").item
            compare(panel.height, 32)
            compare(panel.width, 1180)
            const refresh = part("RefreshCameraButton", panel)
            const privacy = part("HomeCameraPrivacyButton", panel).item
            verify(privacy !== null)
            compare(refresh.text, "Refresh camera")
            compare(refresh.primary, true)
            compare(privacy.text, "Camera privacy settings")
            compare(privacy.primary, false)
            compare(refresh.width, refresh.implicitWidth)
            compare(privacy.width, privacy.implicitWidth)
            const rx = at(refresh).x, px = at(privacy).x
            compare(px, rx + refresh.width)
            fuzzyCompare(rx, 1180 - (px + privacy.width), 1e-6)
            compare(refresh.height, 32)
            compare(privacy.height, 32)

            mouseClick(refresh, 10, 16)
            compare(names(), ["home_refresh_camera"])
            shell.clear()
            mouseClick(privacy, 10, 16)
            compare(names(), ["open_camera_privacy_settings"])

            AppState.platform_windows = false
            compare(part("HomeCameraPrivacyButton", panel).item, null)
            fuzzyCompare(at(refresh).x, (1180 - refresh.width) / 2, 1e-6)
            shell.clear()
            mouseClick(refresh, refresh.width - 5, 16)
            compare(names(), ["home_refresh_camera"])

            // Linux keeps platform_windows but has no privacy page: refresh alone, centred.
            AppState.platform_windows = true
            verify(part("HomeCameraPrivacyButton", panel).item !== null)
            AppState.platform_linux = true
            compare(part("HomeCameraPrivacyButton", panel).item, null)
            compare(refresh.width, refresh.implicitWidth)
            fuzzyCompare(at(refresh).x, (1180 - refresh.width) / 2, 1e-6)
        }

        function test_tracking_warning_data() {
            return [
                { tag: "wide", width: 1180 },
                { tag: "narrow", width: 300 },
            ]
        }
        function test_tracking_warning(data) {
            make(data.width, 820)
            apply({ running: true, face_lost: true, no_face: true })
            const cell = part("TrackingWarning")
            const warning = cell.item
            compare(cell.height, 44)
            compare(warning.width, data.width)
            const pill = part("pill", warning)
            compare(pill.width, 380)
            compare(pill.height, 44)
            compare(pill.x, Math.max(data.width - 380, 0) / 2)
            compare(pill.radius, 30)
            compare(String(pill.color), "#bf000000")
            const text = part("text", warning)
            compare(text.text, "⚠  No face detected – face the camera and check the lighting")
            compare(text.font.pixelSize, 13)
            compare(text.font.weight, Font.DemiBold)
            compare(String(text.color), "#ffd60a")
            fuzzyCompare(text.x, (380 - text.width) / 2, 1e-6)
            fuzzyCompare(text.y, (44 - text.height) / 2, 1e-6)

            AppState.no_face = false
            compare(cell.item, warning)
            compare(text.text, "⚠  Tracking is poor – improve lighting and face the camera")
            fuzzyCompare(text.x, (380 - text.width) / 2, 1e-6)
        }

        function test_warning_under_the_panel() {
            make()
            apply({ running: true, stalled: true, face_lost: true })
            const panel = part("CameraErrorPanel")
            const warning = part("TrackingWarning")
            compare(warning.y, panel.y + 32 + 10)
        }

        // ---- camera menu ----

        function openMenu() {
            mouseClick(part("CameraMenuButton"), 30, 18)
            compare(home.camera_menu_open, true)
        }
        function rows() {
            const list = []
            for (let i = 0; ; ++i) {
                const row = findChild(home, "CameraMenuRow" + i)
                if (!row)
                    return list
                list.push(row)
            }
        }

        function test_menu_only_with_two_cameras() {
            make()
            const slot = part("CameraMenu")
            compare(slot.item, null)
            shell.set("camera_names", ["Desk Cam"])
            compare(slot.item, null)
            shell.set("camera_names", ["Desk Cam", "Laptop"])
            verify(slot.item !== null)
            compare(slot.item.width, 1180)
            compare(slot.item.height, 820)
        }

        function test_menu_rows_data() {
            const check = "✓  ", blank = "     "
            return [
                { tag: "empty name", names: ["Desk Cam", "Laptop"], name: "", label: "Desk Cam",
                  texts: [check + "Desk Cam", blank + "Laptop"], selected: [true, false] },
                { tag: "second", names: ["Desk Cam", "Laptop"], name: "Laptop", label: "Laptop",
                  texts: [blank + "Desk Cam", check + "Laptop"], selected: [false, true] },
                { tag: "unlisted", names: ["Desk Cam", "Laptop"], name: "Unplugged <b>Cam</b>",
                  label: "Unplugged <b>Cam</b>", texts: [blank + "Desk Cam", blank + "Laptop"], selected: [false, false] },
                { tag: "duplicates", names: ["Cam", "Laptop", "Cam"], name: "", label: "Cam",
                  texts: [check + "Cam", blank + "Laptop", check + "Cam"], selected: [true, false, true] },
            ]
        }
        function test_menu_rows(data) {
            make()
            shell.set("camera_names", data.names)
            AppState.camera_name = data.name
            const label = part("label", part("CameraMenuButton"))
            compare(label.text, data.label)
            compare(label.textFormat, Text.PlainText)
            const list = rows()
            compare(list.length, data.names.length)
            for (let i = 0; i < list.length; ++i) {
                const text = part("text", list[i])
                compare(text.text, data.texts[i])
                compare(text.textFormat, Text.PlainText)
                compare(String(text.color), data.selected[i] ? "#ee6600" : "#ffffff")
                compare(list[i].x, 6)
                compare(list[i].y, 6 + 34 * i)
            }
        }

        function test_menu_geometry_data() {
            return [
                { tag: "1180 wide", width: 1180, height: 820, button: 260 },
                { tag: "250 wide", width: 250, height: 600, button: 210 },
            ]
        }
        function test_menu_geometry(data) {
            make(data.width, data.height)
            shell.set("camera_names", ["A", "B", "C"])
            const button = part("CameraMenuButton")
            compare(button.width, data.button)
            compare(button.height, 36)
            compare(at(button).x, data.width - data.button - 20)
            compare(at(button).y, data.height - 56)
            compare(part("label", button).width, data.button - 52)
            const panel = part("CameraMenuPanel")
            compare(panel.visible, false)
            openMenu()
            compare(panel.visible, true)
            compare(at(panel).x, data.width - 280)
            compare(panel.width, 260)
            compare(panel.height, 34 * 3 + 12)
            compare(at(panel).y + panel.height, data.height - 64)
            // Growing while open: upwards, the bottom stays.
            shell.set("camera_names", ["A", "B", "C", "D"])
            compare(panel.height, 34 * 4 + 12)
            compare(at(panel).y + panel.height, data.height - 64)
        }

        function test_menu_clicks() {
            make()
            AppState.sim_connected = true
            AppState.tracking_running = true
            shell.set("camera_names", ["Desk Cam", "Laptop"])
            const button = part("CameraMenuButton")
            const stop = part("StopButton")

            // Closed: a click beside the button reaches the round button.
            mouseClick(stop, 40, 90)
            compare(names(), ["tracking_stop"])
            shell.clear()

            // Open: an outside click closes the list and nothing underneath sees it.
            openMenu()
            mouseClick(stop, 40, 90)
            compare(home.camera_menu_open, false)
            compare(names(), [])

            // The button toggles once while open.
            openMenu()
            mouseClick(button, 30, 18)
            compare(home.camera_menu_open, false)

            // A row: the name is written before settings_changed, then the list closes.
            openMenu()
            shell.clear()
            nameAtCall = ""
            const row = rows()[1]
            mouseClick(row, 100, 17)
            compare(AppState.camera_name, "Laptop")
            compare(names(), ["settings_changed"])
            compare(nameAtCall, "Laptop")
            compare(home.camera_menu_open, false)
            compare(part("label", button).text, "Laptop")
            compare(String(part("text", rows()[1]).color), "#ee6600")
        }

        function test_menu_open_outlives_the_menu() {
            make()
            shell.set("camera_names", ["A", "B", "C"])
            openMenu()
            shell.set("camera_names", ["A"])
            compare(part("CameraMenu").item, null)
            compare(home.camera_menu_open, true)
            shell.set("camera_names", ["A", "B", "C"])
            compare(part("CameraMenuPanel").visible, true)
            verify(part("CameraMenuList").item !== null)
        }
    }
}
