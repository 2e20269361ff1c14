import QtQuick
import QtQuick.Layouts
import QtTest
import Talvor

// The Connection page: its frame, log and body, bare in a host item (for
// widths the window cannot give it) or in the settings sheet. TestCase itself
// is invisible, so both live in this scene.
Item {
    id: scene
    width: 1300
    height: 1400

    Item {
        id: host
        width: 760
        height: 1400
    }

    Component {
        id: pageComponent
        ConnectionPage { width: host.width; height: host.height }
    }
    Component {
        id: sheetComponent
        SettingsSheet {}
    }

    TestCase {
        id: testCase
        name: "ConnectionPage"
        when: windowShown

        property var page: null
        // What the handlers saw when they ran: [callback, value of `watched`].
        property string watched: ""
        property var seen: []

        Connections {
            target: shell
            function onCallsChanged() {
                const calls = shell.calls
                if (calls.length > 0 && testCase.watched !== "")
                    testCase.seen.push([calls[calls.length - 1].callback, AppState[testCase.watched]])
            }
        }

        readonly property string autoHelp: "Auto uses the Web API (X-Plane 12.1.4+) and falls back to UDP, the only option in X-Plane 11."
        readonly property string udpHelp: "UDP works with X-Plane 11 and 12. Use a custom address only when X-Plane runs on another computer."
        readonly property string webApiHelp: "The Web API needs X-Plane 12.1.4 or later with its Web API enabled (default port 8086). Use a custom address only when X-Plane runs on another computer."
        readonly property string siteHost: WebLinks.site_address.replace("https://", "")
        readonly property string inviteText: WebLinks.community_invite_address.replace("https://", "")

        function init() {
            failOnWarning(/.*/)
            host.width = 760
            host.height = 1400
            watched = ""
            seen = []
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        // Sets AppState members, then builds a fresh bare page and lets its layouts settle.
        function show(state, width, height) {
            if (width !== undefined)
                host.width = width
            if (height !== undefined)
                host.height = height
            for (const name in state)
                AppState[name] = state[name]
            page = createTemporaryObject(pageComponent, host)
            verify(page !== null)
            settle()
            return page
        }
        // The settings sheet on the Connection page, with a content area `area` wide.
        function showSheet(area, state) {
            for (const name in state || {})
                AppState[name] = state[name]
            AppState.settings_page = 3
            const sheet = createTemporaryObject(sheetComponent, scene, { width: 220 + area, height: 800 })
            verify(sheet !== null)
            page = findChild(sheet, "pageArea").item
            verify(page !== null)
            settle()
            return sheet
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
        function rect(item, ancestor) {
            const p = item.mapToItem(ancestor || page, 0, 0)
            return [p.x, p.y, item.width, item.height]
        }
        function calls() { return shell.calls.map(c => c.callback) }
        function click(item, x, y) {
            mouseClick(item, x === undefined ? item.width / 2 : x, y === undefined ? item.height / 2 : y)
        }
        // The cells of a layout that take room, top to bottom, by objectName.
        function presentCells(layout) {
            const cells = []
            for (let i = 0; i < layout.children.length; ++i) {
                const cell = layout.children[i]
                if (cell.visible)
                    cells.push(cell)
            }
            return cells.sort((a, b) => a.y - b.y).map(c => c.objectName)
        }
        function selected(row) {
            const out = []
            for (let k = 0; k < 3; ++k) {
                if (findChild(part(row), "choice" + k).primary)
                    out.push(k)
            }
            return out
        }

        // Frame.

        function test_bar_geometry_data() {
            return [
                { tag: "1000", host: 1000, w: 760 },
                { tag: "760", host: 760, w: 760 },
                { tag: "500", host: 500, w: 500 },
            ]
        }
        function test_bar_geometry(data) {
            show({}, data.host, 700)
            compare(page.page_width, data.w)
            const bar = part("topBar")
            compare(rect(bar), [0, 0, data.w, 48])
            compare(String(bar.color), "#cc1c1c1e")
            const log = part("LogButton")
            const retry = part("ReconnectButton")
            const w1 = Math.ceil(log.implicitWidth)
            const w2 = Math.ceil(retry.implicitWidth)
            compare(rect(log), [20, 8, w1, 32])
            compare(rect(retry), [data.w - 20 - w2, 8, w2, 32])
            compare(retry.x + retry.width, data.w - 40)
            const body = part("ConnectionBody")
            compare(rect(body), [0, 48, data.w, 652])
            AppState.log_expanded = true
            compare(rect(part("ConnectionLog")), [0, 48, data.w, 652])
            compare(page.Layout.minimumWidth, 136)
            compare(page.Layout.minimumHeight, 48)
        }

        function test_page_in_the_sheet() {
            const sheet = showSheet(500)
            compare(page.width, 500)
            const retry = part("ReconnectButton")
            const column = findChild(sheet, "column")
            compare(retry.mapToItem(column, 0, 0).x + retry.width, 480)
            compare(rect(part("ConnectionBody"), column), [0, 48, 500, 752])
        }

        function test_narrowest_bar_keeps_40_px_buttons() {
            show({}, 136)
            compare(rect(part("LogButton")), [20, 8, 40, 32])
            compare(rect(part("ReconnectButton")), [76, 8, 40, 32])
        }

        function test_reconnect_button() {
            show({ sim_connected: false })
            const button = part("ReconnectButton")
            compare(button.text, "Retry")
            verify(button.primary)
            click(button)
            compare(calls(), ["xplane_reconnect"])
            compare(shell.calls[0].args, [])
            AppState.sim_connected = true
            compare(button.text, "Reconnect")
            verify(button.primary)
            click(button)
            compare(calls(), ["xplane_reconnect", "xplane_reconnect"])
            AppState.sim_connected = false
            compare(button.text, "Retry")
        }

        function test_log_button_switches_views() {
            show({}, 760, 500)
            const button = part("LogButton")
            verify(!button.primary)
            verify(part("ConnectionBody") !== null)
            compare(part("ConnectionLog"), null)
            click(button)
            verify(AppState.log_expanded)
            verify(button.primary)
            verify(part("ConnectionLog") !== null)
            tryVerify(() => part("ConnectionBody") === null)
            click(button)
            verify(!AppState.log_expanded)
            verify(!button.primary)
            tryVerify(() => part("ConnectionLog") === null)
            verify(part("ConnectionBody") !== null)
            compare(shell.calls.length, 0)
        }

        function test_log_survives_leaving_the_page() {
            const sheet = showSheet(760)
            click(part("LogButton"))
            verify(part("ConnectionLog") !== null)
            AppState.settings_page = 0
            tryVerify(() => findChild(sheet, "ConnectionPage") === null && findChild(sheet, "ConnectionLog") === null)
            AppState.settings_page = 3
            page = findChild(sheet, "pageArea").item
            verify(part("ConnectionLog") !== null)
            verify(part("LogButton").primary)
            compare(shell.calls.length, 0)
        }

        // Log.

        function test_log_text() {
            show({ log_expanded: true }, 760, 600)
            const text = part("logText")
            compare(text.text, "No log entries yet.")
            compare(rect(text, part("ConnectionLog")), [12, 8, 736, text.implicitHeight])
            compare(text.font.family, "Menlo")
            compare(text.font.pixelSize, 13)
            compare(text.font.weight, Font.Normal)
            verify(!text.font.italic)
            compare(String(text.color), "#64d2ff")
            compare(text.textFormat, Text.PlainText)
            const panel = part("ConnectionLog")
            compare(String(panel.color), "#000000")
            compare(panel.radius, 5)
            const scroll = part("logScroll")
            compare(scroll.contentWidth, 760)
            compare(scroll.contentHeight, text.implicitHeight + 16)
            compare(scroll.flickableDirection, Flickable.VerticalFlick)
            verify(scroll.clip)

            AppState.log_text = " "
            compare(text.text, " ")
            AppState.log_text = "00:00:01: <b>bold</b> &amp;\n"
            compare(text.text, "00:00:01: <b>bold</b> &amp;\n")
            compare(text.textFormat, Text.PlainText)
            compare(text.Accessible.name, text.text)

            host.width = 500
            compare(text.width, 476)
        }

        function test_long_lines_wrap_without_sideways_scroll() {
            show({ log_expanded: true }, 500, 600)
            const text = part("logText")
            const one = text.implicitHeight
            AppState.log_text = "00:01:07: " + "Web API reply was not understood ".repeat(12) + "\n"
                                + "00:01:08: " + "x".repeat(300) + "\n"
            verify(text.implicitHeight > 4 * one)
            compare(text.width, 476)
            verify(text.contentWidth <= 476)
            compare(part("logScroll").contentWidth, 500)
        }

        function test_log_keeps_its_place_and_starts_at_the_top() {
            let lines = ""
            for (let i = 0; i < 80; ++i)
                lines += "00:00:" + String(i).padStart(2, "0") + ": Web API at 127.0.0.1:8086 not reachable\n"
            AppState.log_text = lines
            show({ log_expanded: true }, 760, 400)
            const scroll = part("logScroll")
            compare(scroll.contentY, 0)
            verify(scroll.contentHeight > 400)
            scroll.contentY = 200
            const before = scroll.contentHeight
            AppState.log_text += "00:01:20: UDP at 192.168.1.20:49000\n"
            verify(scroll.contentHeight > before)
            compare(scroll.contentY, 200)
            // Made anew, the log and then the body start at their tops.
            click(part("LogButton"))
            part("ConnectionBody").contentY = 100
            click(part("LogButton"))
            compare(part("logScroll").contentY, 0)
            click(part("LogButton"))
            compare(part("ConnectionBody").contentY, 0)
        }

        // Body.

        function test_body_rows_data() {
            const all = ["ConnectionStatusGroup", "DiagnosticsPanelLoader", "ConnectionAliveMessageLoader",
                         "FpsBadgeGroup", "OutputSectionLoader", "ConnectionModeGroup"]
            const rows = (...absent) => all.filter(name => absent.indexOf(name) < 0)
            const card = ["ConnectionModeRow", "CustomAddressSwitchLoader", "IpAddressFieldLoader",
                          "WebApiPortFieldLoader", "UdpPortFieldLoader"]
            const cardRows = (...present) => card.filter(name => name === "ConnectionModeRow" || present.indexOf(name) >= 0)
            return [
                { tag: "auto, searching", mode: 0, custom: true, connected: false, diagnostics: false, windows: false,
                  column: rows("DiagnosticsPanelLoader", "ConnectionAliveMessageLoader", "OutputSectionLoader"),
                  card: cardRows(), toggle: true, help: autoHelp },
                { tag: "auto, diagnostics, windows", mode: 0, custom: false, connected: false, diagnostics: true, windows: true,
                  column: rows("ConnectionAliveMessageLoader"), card: cardRows(), toggle: true, help: autoHelp },
                { tag: "udp, custom", mode: 1, custom: true, connected: false, diagnostics: true, windows: false,
                  column: rows("ConnectionAliveMessageLoader", "OutputSectionLoader"),
                  card: cardRows("CustomAddressSwitchLoader", "IpAddressFieldLoader", "UdpPortFieldLoader"),
                  toggle: true, help: udpHelp },
                { tag: "udp, connected", mode: 1, custom: false, connected: true, diagnostics: true, windows: true,
                  column: rows("DiagnosticsPanelLoader"), card: cardRows("CustomAddressSwitchLoader"),
                  toggle: false, help: udpHelp },
                { tag: "web api, custom", mode: 2, custom: true, connected: false, diagnostics: false, windows: true,
                  column: rows("DiagnosticsPanelLoader", "ConnectionAliveMessageLoader"),
                  card: cardRows("CustomAddressSwitchLoader", "IpAddressFieldLoader", "WebApiPortFieldLoader"),
                  toggle: true, help: webApiHelp },
                { tag: "web api, connected", mode: 2, custom: false, connected: true, diagnostics: false, windows: false,
                  column: rows("DiagnosticsPanelLoader", "OutputSectionLoader"),
                  card: cardRows("CustomAddressSwitchLoader"), toggle: false, help: webApiHelp },
                { tag: "mode 5, custom", mode: 5, custom: true, connected: false, diagnostics: false, windows: false,
                  column: rows("DiagnosticsPanelLoader", "ConnectionAliveMessageLoader", "OutputSectionLoader"),
                  card: cardRows("CustomAddressSwitchLoader", "IpAddressFieldLoader"), toggle: true, help: webApiHelp },
            ]
        }
        function test_body_rows(data) {
            show({ connection_mode: data.mode, custom_connection: data.custom, sim_connected: data.connected,
                   diagnostics_visible: data.diagnostics, platform_windows: data.windows })
            compare(presentCells(part("bodyColumn")), data.column)
            compare(presentCells(findChild(part("ModeCard"), "cardRows")), data.card)
            compare(part("DiagnosticsToggle") !== null, data.toggle)
            compare(part("ConnectionModeNote").text, data.help)
            compare(part("ConnectionBody").connection_mode_help_text, data.help)
            // The card's rows and the groups' cells stack without gaps.
            const column = part("bodyColumn")
            const cells = data.column.map(part)
            let y = 0
            for (const cell of cells) {
                compare(cell.y, y, cell.objectName)
                compare(cell.x, 0, cell.objectName)
                compare(cell.width, 720, cell.objectName)
                y += cell.height + 22
            }
            compare(rect(column, part("ConnectionBody")), [20, 12, 720, column.height])
        }

        function test_status_texts_data() {
            return [
                { tag: "auto", connected: false, mode: 0, detected: "X-Plane not detected",
                  state: "Looking for X-Plane (Web API, then UDP)", tint: "#ff453a" },
                { tag: "udp", connected: false, mode: 1, detected: "X-Plane not detected",
                  state: "Looking for X-Plane over UDP", tint: "#ff453a" },
                { tag: "web api", connected: false, mode: 2, detected: "X-Plane not detected",
                  state: "Looking for X-Plane Web API at 127.0.0.1:8086", tint: "#ff453a" },
                { tag: "mode 5", connected: false, mode: 5, detected: "X-Plane not detected",
                  state: "Looking for X-Plane (Web API, then UDP)", tint: "#ff453a" },
                { tag: "connected udp", connected: true, mode: 0, info: "11.55", link: "UDP at 192.168.1.20:49000",
                  detected: "X-Plane 11.55 Detected", state: "Connected via UDP at 192.168.1.20:49000", tint: "#30d158" },
                { tag: "connected web api", connected: true, mode: 2, link: "Web API at 127.0.0.1:8086",
                  detected: "X-Plane 12.1.4 Detected", state: "Connected via Web API at 127.0.0.1:8086", tint: "#30d158" },
                { tag: "empty version", connected: true, mode: 1, info: "", link: "UDP",
                  detected: "X-Plane  Detected", state: "Connected via UDP", tint: "#30d158" },
                { tag: "outside markup", connected: true, mode: 1, info: "<i>12</i>", link: "<b>UDP</b>",
                  detected: "X-Plane <i>12</i> Detected", state: "Connected via <b>UDP</b>", tint: "#30d158" },
            ]
        }
        function test_status_texts(data) {
            const state = { sim_connected: data.connected, connection_mode: data.mode }
            if (data.info !== undefined)
                state.sim_info_text = data.info
            if (data.link !== undefined)
                state.link_status_text = data.link
            show(state)
            const detected = part("DetectedText")
            const stateText = part("StateText")
            compare(detected.text, data.detected)
            compare(stateText.text, data.state)
            compare(detected.textFormat, Text.PlainText)
            compare(stateText.textFormat, Text.PlainText)
            compare(detected.font.pixelSize, 15)
            compare(String(detected.color), "#ffffff")
            compare(stateText.font.pixelSize, 12)
            verify(stateText.font.italic)
            compare(String(stateText.color), "#99ebebf5")
            compare(stateText.wrapMode, Text.NoWrap)
            const icon = part("StatusIcon")
            compare(String(icon.color), data.tint)
            compare(String(icon.source), "qrc:/Talvor/icons/link.status.svg")
            // The icon at the top right of the card's row, the texts 4 apart.
            const card = part("StatusCard")
            compare(rect(icon, card), [card.width - 14 - 28, 14, 28, 28])
            compare(rect(detected, card)[0], 14)
            compare(rect(detected, card)[1], 14)
            compare(rect(stateText, card)[1], 14 + detected.height + 4)
            compare(card.height, findChild(card, "StatusRow").height + 28)
            compare(String(card.color), "#1c1c1e")
            compare(card.radius, 12)
        }

        function test_web_api_state_follows_the_address() {
            show({ connection_mode: 2 })
            const text = part("StateText")
            AppState.xplane_host = "192.168.1."
            compare(text.text, "Looking for X-Plane Web API at 192.168.1.:8086")
            AppState.xplane_host = " <host> "
            AppState.xplane_port = ""
            compare(text.text, "Looking for X-Plane Web API at  <host> :")
            compare(shell.calls.length, 0)
        }

        function test_mode_5_selects_nothing() {
            show({ connection_mode: 5, fps_source: -1 })
            compare(selected("ConnectionModeRow"), [])
            compare(selected("BadgeSourceRow"), [])
            AppState.connection_mode = 2
            AppState.fps_source = 1
            compare(selected("ConnectionModeRow"), [2])
            compare(selected("BadgeSourceRow"), [1])
        }

        // Choice rows.

        function test_choice_rows_data() {
            return [
                { tag: "show", row: "BadgeSourceRow", member: "fps_source", label: "Show",
                  texts: ["X-Plane", "Camera", "Both"], fired: ["settings_changed"] },
                { tag: "mode", row: "ConnectionModeRow", member: "connection_mode", label: "Mode",
                  texts: ["Auto", "UDP", "Web API"], fired: ["settings_changed", "xplane_reconnect"] },
            ]
        }
        function test_choice_rows(data) {
            show({})
            const row = part(data.row)
            const label = findChild(row, "label")
            compare(label.text, data.label)
            compare(label.font.pixelSize, 15)
            compare(String(label.color), "#ffffff")
            compare(rect(row, row.parent.parent), [14, 14, 692, 32])
            compare(row.parent.parent.height, 60)
            watched = data.member
            const expectedSeen = []
            const expectedCalls = []
            // Each button in turn, then the chosen one again.
            for (const k of [1, 2, 0, 0]) {
                const button = findChild(row, "choice" + k)
                compare(button.text, data.texts[k])
                click(button)
                compare(AppState[data.member], k)
                compare(selected(data.row), [k])
                for (const callback of data.fired) {
                    expectedSeen.push([callback, k])
                    expectedCalls.push(callback)
                }
            }
            compare(seen, expectedSeen)
            compare(calls(), expectedCalls)
            // Buttons flush right, 8 apart, at their natural widths.
            let right = row.width
            for (let k = 2; k >= 0; --k) {
                const button = findChild(row, "choice" + k)
                compare(button.width, Math.ceil(button.implicitWidth))
                compare(button.x + button.width, right)
                compare(button.y, 0)
                right = button.x - 8
            }
        }

        function test_narrow_page_keeps_buttons_whole() {
            show({}, 200)
            const column = part("bodyColumn")
            for (const name of ["BadgeSourceRow", "ConnectionModeRow"]) {
                const row = part(name)
                const label = findChild(row, "label")
                compare(label.x, 0)
                verify(label.width >= label.implicitWidth)
                let left = label.width + 8
                for (let k = 0; k < 3; ++k) {
                    const button = findChild(row, "choice" + k)
                    compare(button.width, Math.max(40, Math.ceil(button.implicitWidth)), name + " " + k)
                    verify(button.x >= left, name + " " + k)
                    left = button.x + button.width + 8
                }
                // Inside its card, which the widened column holds.
                compare(left - 8, row.width)
                compare(row.parent.parent.width, column.width)
            }
            // The page scrolls sideways to show what does not fit.
            const body = part("ConnectionBody")
            verify(column.width > 160)
            compare(column.width, body.column_minimum_width)
            compare(body.contentWidth, column.width + 40)
            compare(part("ConnectionModeHeader").width, column.width)
        }

        // Diagnostics.

        function test_diagnostics_toggle() {
            show({ sim_connected: false, diagnostics_visible: false })
            const toggle = part("DiagnosticsToggle")
            compare(toggle.text, "Show Diagnostics")
            compare(toggle.font.pixelSize, 12)
            compare(String(toggle.color), "#ee6600")
            compare(toggle.width, part("StatusTextColumn").width)
            verify(toggle.width > toggle.implicitWidth + 100)
            compare(part("DiagnosticsPanel"), null)
            // Right of the words.
            click(toggle, toggle.width - 10, toggle.height / 2)
            verify(AppState.diagnostics_visible)
            compare(toggle.text, "Hide Diagnostics")
            verify(part("DiagnosticsPanel") !== null)
            click(toggle, 5, toggle.height / 2)
            verify(!AppState.diagnostics_visible)
            compare(toggle.text, "Show Diagnostics")
            tryVerify(() => part("DiagnosticsPanel") === null)
            compare(shell.calls.length, 0)
        }

        function test_connected_shows_no_diagnostics() {
            show({ sim_connected: true, diagnostics_visible: true })
            compare(part("DiagnosticsToggle"), null)
            compare(part("DiagnosticsPanel"), null)
            const alive = part("ConnectionAliveMessage")
            compare(alive.text, "Your connection is alive and kicking!  Join us on Discord: " + inviteText)
            AppState.sim_connected = false
            verify(part("DiagnosticsPanel") !== null)
            tryVerify(() => part("ConnectionAliveMessage") === null)
            compare(part("DiagnosticsToggle").text, "Hide Diagnostics")
        }

        function test_diagnostic_line_data() {
            return [
                { tag: "udp", mode: 1, text: "✕  No answer from X-Plane over UDP", cut: false },
                { tag: "web api", mode: 2, text: "✕  X-Plane Web API not reachable", cut: false },
                { tag: "auto", mode: 0, text: "✕  No answer from X-Plane (Web API or UDP)", cut: true },
                { tag: "7", mode: 7, text: "✕  No answer from X-Plane (Web API or UDP)", cut: true },
            ]
        }
        function test_diagnostic_line(data) {
            show({ diagnostics_visible: true, connection_mode: data.mode }, 360)
            const line = part("DiagnosticLine")
            compare(line.text, data.text)
            compare(line.font.pixelSize, 14)
            compare(String(line.color), "#ff453a")
            compare(line.wrapMode, Text.NoWrap)
            compare(line.lineCount, 1)
            verify(line.clip)
            const card = part("DiagnosticsCard")
            compare(rect(line, card), [14, 14, 292, line.implicitHeight])
            compare(line.implicitWidth > 292, data.cut)
            compare(card.height, line.implicitHeight + 28)
        }

        // Section texts.

        function test_section_texts() {
            show({ sim_connected: false, diagnostics_visible: true, platform_windows: false }, 1000)
            const fixed = {
                ConnectionStatusHeader: "CONNECTION STATUS",
                DiagnosticsHeader: "DIAGNOSTICS",
                FpsBadgeHeader: "FPS BADGE",
                ConnectionModeHeader: "CONNECTION MODE",
                DiagnosticsHelp: "Make sure X-Plane is running and has finished loading. Auto tries the Web API (X-Plane 12.1.4+, port 8086) and then UDP (X-Plane 11 and 12). If X-Plane runs on another computer, check your firewall and use a custom address. Troubleshooting: " + siteHost + "/connection",
                FpsBadgeHelp: "What the badge on the Home screen counts: the frame rate X-Plane draws at, the frame rate the tracking camera delivers, or both.",
                ConnectionModeNote: autoHelp,
            }
            const body = part("ConnectionBody")
            for (const name in fixed) {
                const item = part(name)
                compare(item.text, fixed[name], name)
                compare(item.width, 720, name)
                compare(rect(item, body)[0], 20, name)
                compare(item.font.pixelSize, 12, name)
                compare(String(item.color), "#99ebebf5", name)
                compare(item.textFormat, Text.PlainText, name)
                compare(item.Accessible.role, Accessible.StaticText, name)
                // No click area anywhere in a text.
                compare(allItems(item).filter(i => i instanceof MouseArea).length, 0, name)
                if (name.endsWith("Header")) {
                    compare(item.font.weight, Font.Medium, name)
                    fuzzyCompare(item.font.letterSpacing, 0.4, 0.01, name)
                    compare(item.wrapMode, Text.NoWrap, name)
                } else {
                    compare(item.font.weight, Font.Normal, name)
                    compare(item.wrapMode, Text.WordWrap, name)
                }
            }
            AppState.sim_connected = true
            settle()
            const alive = part("ConnectionAliveMessage")
            compare(alive.width, 720)
            compare(allItems(alive).filter(i => i instanceof MouseArea).length, 0)
            // Clicking the addresses does nothing.
            click(alive, alive.width - 20, alive.height - 5)
            compare(shell.calls.length, 0)
        }

        function test_help_texts_wrap_on_a_narrow_page() {
            show({ diagnostics_visible: true }, 500)
            for (const name of ["DiagnosticsHelp", "FpsBadgeHelp", "ConnectionModeNote"]) {
                const item = part(name)
                compare(item.width, 460, name)
                verify(item.lineCount > 1, name)
                compare(item.height, item.implicitHeight, name)
            }
            compare(part("ConnectionStatusHeader").lineCount, 1)
            // The group makes room for each sentence.
            const group = part("ConnectionModeGroup")
            for (const mode of [2, 1, 0]) {
                AppState.connection_mode = mode
                settle()
                compare(group.height, part("ConnectionModeHeader").height + 6 + part("ModeCard").height + 6
                                      + part("ConnectionModeNote").height, "mode " + mode)
            }
        }
    }
}
