import QtQuick
import QtQuick.Layouts
import QtTest
import Talvor

// The Connection page's settings beyond the choice rows: the output section
// with the TrackIR provider, the custom address switch and the address and
// port fields. The page lives in this scene, since TestCase is invisible.
Item {
    id: scene
    width: 900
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

    // Puts a text on the clipboard the way a user's copy does.
    TextInput { id: clipboardSource; visible: false }

    TestCase {
        id: testCase
        name: "ConnectionSettings"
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

        readonly property string registeredText: "Registered: games and V-Ereduv find Talvor as the TrackIR provider."
        readonly property string notRegisteredText: "Not registered yet. Register Talvor so games and V-Ereduv can find it. This replaces the current TrackIR provider (TrackIR or opentrack) until you restore it."
        readonly property string xplaneSentence: "Head pose is written to X-Plane through its Web API."
        readonly property string trackirSentence: "Head pose is published through the TrackIR interface so TrackIR-compatible apps can read it."
        readonly property string failure: "Could not register: Permission denied (os error 13)"

        function init() {
            failOnWarning(/.*/)
            host.width = 760
            watched = ""
            seen = []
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
        // Waits for a conditional part to be gone (its Loader deletes it later).
        function gone(name) { tryVerify(() => part(name) === null, 5000, name + " gone") }
        function rect(item, ancestor) {
            const p = item.mapToItem(ancestor, 0, 0)
            return [p.x, p.y, item.width, item.height]
        }
        function calls() { return shell.calls.map(c => c.callback) }
        function click(item) { mouseClick(item, item.width / 2, item.height / 2) }
        function clickTrack(toggle) { mouseClick(toggle, toggle.width - 25, 15) }
        function input(field) { return findChild(part(field), "input") }
        function focusField(field) {
            const i = input(field)
            mouseClick(i, i.width - 2, i.height / 2)
            verify(i.activeFocus)
            return i
        }
        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        // Output section.

        function test_output_choice() {
            show({ platform_windows: true, output_mode: 0 })
            const row = part("OutputTargetRow")
            const card = part("OutputCard")
            compare(findChild(row, "label").text, "Send head tracking to")
            compare(part("OutputHeader").text, "OUTPUT")
            const xplane = findChild(row, "choice0")
            const trackir = findChild(row, "choice1")
            compare(xplane.text, "X-Plane Web API")
            compare(trackir.text, "TrackIR")
            verify(xplane.primary)
            verify(!trackir.primary)
            compare(card.height, 60)
            compare(rect(row, card), [14, 14, 692, 32])
            compare(part("OutputModeNote").text, xplaneSentence)
            compare(part("OutputModeNote").width, 720)
            compare(part("TrackIrProviderSection"), null)

            watched = "output_mode"
            click(trackir)
            compare(seen, [["settings_changed", 1]])
            compare(calls(), ["settings_changed"])
            verify(trackir.primary)
            verify(!xplane.primary)
            settle()
            const section = part("TrackIrProviderSection")
            verify(section !== null)
            compare(rect(section, card), [14, 14 + 32 + 12, 692, section.implicitHeight])
            compare(card.height, 60 + section.height + 12)
            compare(part("OutputModeNote").text, trackirSentence)
            // The chosen one again: reported again.
            click(trackir)
            compare(seen, [["settings_changed", 1], ["settings_changed", 1]])
            click(xplane)
            compare(seen[2], ["settings_changed", 0])
            gone("TrackIrProviderSection")
            settle()
            compare(card.height, 60)
            compare(part("OutputModeNote").text, xplaneSentence)
        }

        function test_output_mode_outside_the_choices() {
            show({ platform_windows: true, output_mode: 3 })
            const row = part("OutputTargetRow")
            verify(!findChild(row, "choice0").primary)
            verify(!findChild(row, "choice1").primary)
            compare(part("TrackIrProviderSection"), null)
            compare(part("OutputModeNote").text, trackirSentence)
            compare(part("OutputCard").height, 60)
        }

        function test_no_output_section_off_windows() {
            show({ platform_windows: false, output_mode: 1 })
            compare(part("OutputSection"), null)
            compare(part("TrackIrProviderSection"), null)
            AppState.platform_windows = true
            verify(part("OutputSection") !== null)
            verify(part("TrackIrProviderSection") !== null)
            compare(shell.calls.length, 0)
        }

        // TrackIR provider.

        function test_provider_follows_registration() {
            show({ platform_windows: true, output_mode: 1, trackir_registered: false })
            const section = part("TrackIrProviderSection")
            const status = part("TrackIrStatusText")
            compare(status.text, notRegisteredText)
            compare(String(status.color), "#ffd60a")
            compare(status.font.pixelSize, 13)
            compare(status.wrapMode, Text.WordWrap)
            compare(status.textFormat, Text.PlainText)
            compare(part("RestoreButton"), null)
            const register = part("RegisterButton")
            compare(register.text, "Register as TrackIR provider")
            verify(register.primary)
            compare(rect(register, section), [0, status.height + 8, 692, 32])
            compare(part("TrackIrProviderNote"), null)
            click(register)
            compare(calls(), ["trackir_register"])

            shell.clear()
            AppState.trackir_registered = true
            compare(status.text, registeredText)
            compare(String(status.color), "#30d158")
            gone("RegisterButton")
            settle()
            const restore = part("RestoreButton")
            compare(restore.text, "Restore previous provider")
            verify(!restore.primary)
            compare(rect(restore, section), [0, status.height + 8, 692, 32])
            click(restore)
            compare(calls(), ["trackir_restore"])
        }

        function test_provider_note() {
            show({ platform_windows: true, output_mode: 1 })
            const card = part("OutputCard")
            const section = part("TrackIrProviderSection")
            const base = card.height
            AppState.trackir_message = failure
            settle()
            const note = part("TrackIrProviderNote")
            compare(note.text, failure)
            compare(String(note.color), "#ff453a")
            compare(note.font.pixelSize, 12)
            compare(note.textFormat, Text.PlainText)
            const status = part("TrackIrStatusText")
            compare(rect(note, section), [0, status.height + 8 + 32 + 8, 692, note.implicitHeight])
            compare(card.height, base + note.height + 8)

            // It outlives the section while the output is elsewhere.
            AppState.output_mode = 0
            gone("TrackIrProviderSection")
            AppState.output_mode = 1
            settle()
            compare(part("TrackIrProviderNote").text, failure)

            // Blanks count as a message; only empty clears it.
            AppState.trackir_message = " "
            settle()
            verify(part("TrackIrProviderNote") !== null)
            AppState.trackir_message = ""
            gone("TrackIrProviderNote")
            settle()
            compare(card.height, base)
            compare(shell.calls.length, 0)
        }

        function test_provider_wraps_on_a_narrow_page() {
            show({ platform_windows: true, output_mode: 1,
                   trackir_message: "Could not restore: The system cannot find the file specified. (os error 2)" }, 760)
            const status = part("TrackIrStatusText")
            const note = part("TrackIrProviderNote")
            const card = part("OutputCard")
            const lines = [status.lineCount, note.lineCount]
            const before = card.height
            host.width = 460
            settle()
            compare(status.width, 392)
            verify(status.lineCount > lines[0])
            verify(note.lineCount > lines[1])
            compare(part("RegisterButton").height, 32)
            compare(card.height, 14 + 32 + 12 + status.height + 8 + 32 + 8 + note.height + 14)
            verify(card.height > before)
        }

        // Custom address switch.

        function test_switch_presence_and_place_data() {
            return [
                { tag: "auto", mode: 0, present: false },
                { tag: "udp", mode: 1, present: true },
                { tag: "web api", mode: 2, present: true },
                { tag: "5", mode: 5, present: true },
            ]
        }
        function test_switch_presence_and_place(data) {
            show({ connection_mode: data.mode })
            const toggle = part("CustomAddressSwitch")
            compare(toggle !== null, data.present)
            if (!toggle)
                return
            compare(toggle.text, "Custom address")
            const card = part("ModeCard")
            compare(rect(toggle, card), [14, 14 + 32 + 12, 692, 31])
        }

        function test_switch_saves_and_does_not_reconnect() {
            show({ connection_mode: 1, custom_connection: true, xplane_udp_port: "49000" })
            // A port typed without Return is saved with the switch.
            focusField("UdpPortField")
            keyClick(Qt.Key_Backspace)
            type("1")
            compare(AppState.xplane_udp_port, "49001")
            compare(shell.calls.length, 0)
            watched = "xplane_udp_port"
            const toggle = part("CustomAddressSwitch")
            clickTrack(toggle)
            verify(!AppState.custom_connection)
            verify(!toggle.checked)
            compare(calls(), ["settings_changed"])
            compare(seen, [["settings_changed", "49001"]])
            gone("UdpPortField")
            gone("IpAddressField")
            clickTrack(toggle)
            verify(AppState.custom_connection)
            compare(calls(), ["settings_changed", "settings_changed"])
            verify(part("UdpPortField") !== null)
            compare(input("UdpPortField").text, "49001")
        }

        function test_switch_follows_outside_writes() {
            show({ connection_mode: 2, custom_connection: false })
            const toggle = part("CustomAddressSwitch")
            const knob = findChild(toggle, "knob")
            AppState.custom_connection = true
            verify(toggle.checked)
            tryCompare(knob, "x", 22)
            AppState.custom_connection = false
            verify(!toggle.checked)
            tryCompare(knob, "x", 2)
            compare(shell.calls.length, 0)
            // A click after outside writes still links both ways.
            clickTrack(toggle)
            verify(AppState.custom_connection)
            compare(calls(), ["settings_changed"])
        }

        function test_auto_and_back_keeps_the_switch_and_fields() {
            show({ connection_mode: 1, custom_connection: true, xplane_host: "10.0.0.7", xplane_udp_port: "49010" })
            click(findChild(part("ConnectionModeRow"), "choice0"))
            compare(calls(), ["settings_changed", "xplane_reconnect"])
            gone("CustomAddressSwitch")
            gone("IpAddressField")
            gone("UdpPortField")
            verify(AppState.custom_connection)
            click(findChild(part("ConnectionModeRow"), "choice1"))
            verify(part("CustomAddressSwitch").checked)
            compare(input("IpAddressField").text, "10.0.0.7")
            compare(input("UdpPortField").text, "49010")
        }

        // Address and port fields.

        function test_field_presence_data() {
            return [
                { tag: "auto, custom", mode: 0, custom: true, fields: [] },
                { tag: "udp", mode: 1, custom: false, fields: [] },
                { tag: "udp, custom", mode: 1, custom: true, fields: ["IpAddressField", "UdpPortField"] },
                { tag: "web api", mode: 2, custom: false, fields: [] },
                { tag: "web api, custom", mode: 2, custom: true, fields: ["IpAddressField", "WebApiPortField"] },
                { tag: "5, custom", mode: 5, custom: true, fields: ["IpAddressField"] },
            ]
        }
        function test_field_presence(data) {
            show({ connection_mode: data.mode, custom_connection: data.custom })
            const present = ["IpAddressField", "WebApiPortField", "UdpPortField"].filter(name => part(name) !== null)
            compare(present, data.fields)
            // Stacked 12 apart under the switch, the card just around them.
            const card = part("ModeCard")
            let y = 14 + 32 + 12 + (data.mode === 0 ? 0 : 31 + 12)
            for (const name of data.fields) {
                compare(rect(part(name), card)[1], y, name)
                y += part(name).height + 12
            }
            compare(card.height, y - 12 + 14)
        }

        function test_field_look_data() {
            return [
                { tag: "ip", field: "IpAddressField", mode: 1, label: "X-Plane IP Address", text: "127.0.0.1" },
                { tag: "web api port", field: "WebApiPortField", mode: 2, label: "X-Plane Web API Port", text: "8086" },
                { tag: "udp port", field: "UdpPortField", mode: 1, label: "X-Plane UDP Port", text: "49000" },
            ]
        }
        function test_field_look(data) {
            show({ connection_mode: data.mode, custom_connection: true })
            const row = part(data.field)
            const label = findChild(row, "label")
            compare(label.text, data.label)
            compare(label.font.pixelSize, 15)
            compare(String(label.color), "#ffffff")
            compare(label.x, 0)
            const i = input(data.field)
            compare(i.text, data.text)
            const card = part("ModeCard")
            const r = rect(i, card)
            compare(r[2], 160)
            compare(r[0] + r[2], card.width - 14)
            compare(i.height, row.height)
            compare(i.font.pixelSize, 15)
            compare(String(i.color), "#99ebebf5")
            compare(i.horizontalAlignment, TextInput.AlignRight)
            compare(i.verticalAlignment, TextInput.AlignTop)
            compare(i.selectionColor, Theme.selection_background)
            compare(i.selectedTextColor, Theme.selection_foreground)
            compare(String(Theme.selection_background), "#0078d4")
            verify(!i.readOnly)
            verify(i.enabled)
            compare(i.echoMode, TextInput.Normal)
            compare(i.Accessible.role, Accessible.EditableText)
            focusField(data.field)
            compare(i.cursorRectangle.width, 1)
        }

        function test_port_takes_digits_only() {
            show({ connection_mode: 2, custom_connection: true })
            const i = focusField("WebApiPortField")
            i.selectAll()
            keyClick(Qt.Key_Delete)
            compare(AppState.xplane_port, "")
            type("8a0")
            compare(i.text, "80")
            compare(AppState.xplane_port, "80")
            // A paste with anything but digits inserts nothing.
            i.insert(1, "8a0")
            compare(i.text, "80")
            clipboardSource.text = "8a0"
            clipboardSource.selectAll()
            clipboardSource.copy()
            i.paste()
            compare(i.text, "80")
            clipboardSource.text = "87"
            clipboardSource.selectAll()
            clipboardSource.copy()
            i.cursorPosition = 2
            i.paste()
            compare(i.text, "8087")
            compare(AppState.xplane_port, "8087")
            compare(shell.calls.length, 0)
        }

        function test_host_kept_as_typed() {
            show({ connection_mode: 1, custom_connection: true, xplane_host: "" })
            focusField("IpAddressField")
            type(" 127.0.0.2 ")
            compare(AppState.xplane_host, " 127.0.0.2 ")
            compare(shell.calls.length, 0)
        }

        function test_web_api_state_text_follows_typing() {
            show({ connection_mode: 2, custom_connection: true, xplane_host: "10.0.0.", xplane_port: "80" })
            focusField("IpAddressField")
            type("9")
            compare(part("StateText").text, "Looking for X-Plane Web API at 10.0.0.9:80")
            focusField("WebApiPortField")
            type("8")
            compare(part("StateText").text, "Looking for X-Plane Web API at 10.0.0.9:808")
        }

        function test_return_saves_and_focus_loss_does_not() {
            show({ connection_mode: 1, custom_connection: true, xplane_udp_port: "80a" })
            const port = focusField("UdpPortField")
            compare(port.text, "80a")
            verify(!port.acceptableInput)
            keyClick(Qt.Key_Return)
            compare(calls(), ["settings_changed"])
            keyClick(Qt.Key_Enter)
            compare(calls(), ["settings_changed", "settings_changed"])
            compare(port.text, "80a")
            // Moving to another field fires nothing.
            const ip = focusField("IpAddressField")
            verify(!port.activeFocus)
            keyClick(Qt.Key_Return)
            compare(calls(), ["settings_changed", "settings_changed", "settings_changed"])
            ip.focus = false
            compare(shell.calls.length, 3)
        }

        function test_outside_write_shows_while_focused() {
            show({ connection_mode: 1, custom_connection: true })
            const ip = focusField("IpAddressField")
            type("0")
            compare(AppState.xplane_host, "127.0.0.10")
            AppState.xplane_host = "192.168.1.20"
            compare(ip.text, "192.168.1.20")
            verify(ip.activeFocus)
            type("1")
            compare(AppState.xplane_host, "192.168.1.201")
        }

        function test_ip_field_survives_a_mode_change() {
            show({ connection_mode: 1, custom_connection: true, xplane_host: "10.0.0.7" })
            const ip = focusField("IpAddressField")
            ip.cursorPosition = 3
            click(findChild(part("ConnectionModeRow"), "choice2"))
            gone("UdpPortField")
            verify(part("WebApiPortField") !== null)
            verify(part("IpAddressField") === ip.parent)
            compare(input("IpAddressField"), ip)
            compare(ip.text, "10.0.0.7")
            compare(ip.cursorPosition, 3)
        }
    }
}
