import QtQuick
import QtTest
import Talvor

// The command list and its rows: heights, corners, the three looks, the
// controls' places and the callbacks they fire, the icons by kind.
Item {
    id: scene
    width: 1000
    height: 1000

    Item {
        id: host
        width: 720
        height: 1000
    }

    Component {
        id: listComponent
        CommandList { width: host.width }
    }

    TestCase {
        name: "CommandList"
        when: windowShown

        property var list: null

        function init() {
            failOnWarning(/.*/)
            host.width = 720
            shell.record_all("shell")
        }
        function cleanup() { shell.reset() }

        function entry(id, label, category, extra) {
            const r = { id: id, label: label, category: category, button: "", kind: 0, learning: false,
                        category_start: false }
            for (const k in extra)
                r[k] = extra[k]
            return r
        }
        function show(rows, width) {
            if (width !== undefined)
                host.width = width
            shell.set("command_rows", rows)
            list = createTemporaryObject(listComponent, host)
            verify(list !== null)
            settle()
            return list
        }
        function allItems(item) {
            let out = [item]
            for (let i = 0; i < item.children.length; ++i)
                out = out.concat(allItems(item.children[i]))
            return out
        }
        function settle() {
            tryVerify(() => allItems(list).every(item => !isPolishScheduled(item)), 5000, "layouts settled")
        }
        function row(i) { return findChild(list, "CommandRow" + i) }
        function inRow(i, name) { return findChild(row(i), name) }
        function loaded(i, name) { return inRow(i, name + "Loader").item }
        function card(i) { return inRow(i, "CommandRowCard") }
        function calls() { return shell.calls.map(c => c.callback + "(" + c.args.join(",") + ")") }
        function leftIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).x }
        function topIn(item, ancestor) { return item.mapToItem(ancestor, 0, 0).y }
        // Which of the row's conditional controls exist.
        function controls(i) {
            return ["CommandRowText", "CommandRowBlank", "CommandRowDivider", "LearnPrompt", "LearnCancelButton",
                    "AssignedButtonIcon", "CommandRowValue", "UnassignButton", "LearnButton"]
                .filter(name => loaded(i, name) !== null)
        }

        function test_empty_model() {
            show([])
            compare(list.height, 0)
            compare(row(0), null)
        }

        function test_heights_and_headers() {
            show([entry("camera.view.0", "Forward", "Camera", { category_start: true }),
                  entry("camera.view.1", "Left", "Camera"),
                  entry("tracker.recenter", "Recenter", "Head Tracking", { category_start: true, kind: 3 })])
            compare(row(0).height, 86)
            compare(row(1).height, 46)
            compare(row(2).height, 86)
            compare(list.height, 86 + 46 + 86)
            compare(topIn(row(1), list), 86)
            compare(topIn(row(2), list), 132)
            const header = loaded(0, "CommandRowText")
            compare(header.text, "Camera")
            compare(header.height, 34)
            compare(header.width, 720)
            compare(header.font.pixelSize, 12)
            compare(header.font.weight, Font.Medium)
            fuzzyCompare(header.font.letterSpacing, 0.4, 0.02)
            compare(header.verticalAlignment, Text.AlignBottom)
            compare(header.color, Theme.textSecondary)
            compare(loaded(2, "CommandRowText").text, "Head Tracking")
            compare(loaded(0, "CommandRowBlank").height, 6)
            compare(topIn(card(0), row(0)), 40)
            compare(card(0).height, 46)
            compare(card(0).width, 720)
            // The divider only inside a category, from 14 to the card's right edge.
            compare(loaded(0, "CommandRowDivider"), null)
            const divider = loaded(1, "CommandRowDivider")
            compare(leftIn(divider, card(1)), 14)
            compare(topIn(divider, card(1)), 0)
            compare(divider.width, 706)
            compare(divider.height, 1)
            compare(divider.color, Theme.divider)
            compare(controls(1), ["CommandRowDivider", "LearnButton"])
            const label = inRow(0, "CommandRowLabel")
            compare(label.text, "Forward")
            compare(label.font.pixelSize, 15)
            compare(label.color, Theme.textPrimary)
            compare(label.height, 46)
            const icon = inRow(0, "CommandRowIcon")
            compare(leftIn(icon, card(0)), 14)
            compare(topIn(icon, card(0)), 13)
            compare(icon.width, 20)
            compare(icon.color, Theme.accent)
            compare(leftIn(label, card(0)), 44)
        }

        function test_corners_data() {
            const a = (start, extra) => entry("camera.view.0", "A", "Camera",
                                              Object.assign({ category_start: start }, extra || {}))
            return [
                { tag: "one-row list", rows: [a(true)], top: [12], bottom: [12] },
                { tag: "one-row category between others",
                  rows: [a(true), a(false), entry("sim.reconnect", "Reconnect", "Simulator", { category_start: true }),
                         entry("tracker.toggle", "T", "Tracking", { category_start: true }), a(false)],
                  top: [12, 0, 12, 12, 0], bottom: [0, 12, 12, 0, 12] },
                { tag: "last row", rows: [a(true), a(false), a(false)], top: [12, 0, 0], bottom: [0, 0, 12] },
                { tag: "empty first category",
                  rows: [entry("x.y", "First", "", {}), a(true)], top: [0, 12], bottom: [12, 12] },
            ]
        }
        function test_corners(data) {
            show(data.rows)
            for (let i = 0; i < data.rows.length; ++i) {
                compare(card(i).top_radius, data.top[i], "top of row " + i)
                compare(card(i).bottom_radius, data.bottom[i], "bottom of row " + i)
                compare(inRow(i, "squareTop").visible, data.top[i] === 0)
                compare(inRow(i, "squareBottom").visible, data.bottom[i] === 0)
                compare(loaded(i, "CommandRowDivider") !== null, data.top[i] === 0, "divider of row " + i)
            }
            if (data.tag === "empty first category") {
                compare(row(0).height, 46)
                compare(loaded(0, "CommandRowText"), null)
            }
            // The corners follow a new model, read from the model itself.
            const rows = data.rows.concat([entry("camera.view.9", "Z", "Camera", {})])
            shell.set("command_rows", rows)
            settle()
            const last = rows.length - 1
            compare(card(last).bottom_radius, 12)
            compare(card(last - 1).bottom_radius, 0)
        }

        function test_looks_data() {
            return [
                { tag: "unassigned", extra: {}, expect: ["LearnButton"] },
                { tag: "assigned", extra: { button: "Button 3" },
                  expect: ["AssignedButtonIcon", "CommandRowValue", "UnassignButton"] },
                { tag: "learning", extra: { learning: true }, expect: ["LearnPrompt", "LearnCancelButton"] },
                { tag: "learning with a button", extra: { learning: true, button: "Button 5" },
                  expect: ["LearnPrompt", "LearnCancelButton"] },
            ]
        }
        function test_looks(data) {
            show([entry("tracker.recenter", "Recenter", "Head Tracking",
                        Object.assign({ category_start: true, kind: 3 }, data.extra))])
            compare(controls(0), ["CommandRowText", "CommandRowBlank"].concat(data.expect))
            if (data.extra.learning) {
                const prompt = loaded(0, "LearnPrompt")
                compare(prompt.text, "Press and hold a button\u2026")
                compare(prompt.font.pixelSize, 12)
                compare(prompt.color, Theme.textSecondary)
                compare(prompt.height, 46)
                const cancel = loaded(0, "LearnCancelButton")
                compare(cancel.text, "Cancel")
                compare(cancel.font.pixelSize, 12)
                fuzzyCompare(leftIn(prompt, card(0)) + prompt.width + 10, leftIn(cancel, card(0)), 0.5)
                fuzzyCompare(leftIn(cancel, card(0)) + cancel.width, card(0).width - 12, 0.5)
            }
            // A new record switches the look.
            shell.set("command_rows", [entry("tracker.recenter", "Recenter", "Head Tracking",
                                             { category_start: true, kind: 3 })])
            settle()
            compare(controls(0), ["CommandRowText", "CommandRowBlank", "LearnButton"])
        }

        function test_assigned_places() {
            show([entry("tracker.recenter", "Recenter", "Head Tracking",
                        { category_start: true, kind: 3, button: "Button 3" })])
            const c = card(0)
            const icon = loaded(0, "AssignedButtonIcon")
            const value = loaded(0, "CommandRowValue")
            const unassign = loaded(0, "UnassignButton")
            compare(value.text, "Button 3")
            compare(value.font.pixelSize, 14)
            compare(value.color, Theme.textSecondary)
            compare(icon.width, 16)
            compare(icon.height, 46)
            const pad = findChild(icon, "gamepadIcon")
            compare(pad.y, 15)
            compare(pad.width, 16)
            compare(pad.height, 16)
            compare(pad.color, Theme.textSecondary)
            verify(pad.source.toString().endsWith("icons/gamepad.svg"))
            compare(unassign.width, 22)
            compare(unassign.height, 46)
            const glyph = findChild(unassign, "glyph")
            compare(glyph.text, "\u2715")
            compare(glyph.font.pixelSize, 15)
            fuzzyCompare(glyph.x, (22 - glyph.width) / 2, 0.01)
            fuzzyCompare(glyph.y, (46 - glyph.height) / 2, 0.01)
            // From the label rightwards: icon, text, ✕, 10 apart; ✕ ends 12 from the right edge.
            const label = inRow(0, "CommandRowLabel")
            fuzzyCompare(leftIn(label, c) + label.width + 10, leftIn(icon, c), 0.5)
            fuzzyCompare(leftIn(icon, c) + 16 + 10, leftIn(value, c), 0.5)
            fuzzyCompare(leftIn(value, c) + value.width + 10, leftIn(unassign, c), 0.5)
            fuzzyCompare(leftIn(unassign, c) + 22, c.width - 12, 0.5)
            fuzzyCompare(value.width, value.implicitWidth, 1)
        }

        function test_learn_button_width_data() {
            return [ { tag: "720", width: 720 }, { tag: "narrow", width: 120 } ]
        }
        function test_learn_button_width(data) {
            show([entry("camera.view.0", "Forward", "Camera", { category_start: true })], data.width)
            const cell = loaded(0, "LearnButton")
            const button = findChild(cell, "button")
            compare(button.text, "Learn")
            verify(!button.primary)
            compare(button.y, 7)
            compare(button.height, 32)
            verify(cell.width >= 40)
            compare(button.width, Math.max(cell.width, 40))
            if (data.width === 720) {
                compare(cell.width, button.implicitWidth)
                fuzzyCompare(leftIn(cell, card(0)) + cell.width, card(0).width - 12, 0.5)
            }
        }

        function test_long_label_elided() {
            const longText = "A label much longer than any cell of a row could ever hold, so it must be cut at the end"
            show([entry("tracker.recenter", longText, "Head Tracking", { category_start: true, kind: 3, button: "Button 12" })],
                 400)
            const label = inRow(0, "CommandRowLabel")
            compare(label.elide, Text.ElideRight)
            verify(label.truncated)
            compare(inRow(0, "CommandRowIconCell").width, 20)
            compare(loaded(0, "AssignedButtonIcon").width, 16)
            compare(loaded(0, "UnassignButton").width, 22)
            const value = loaded(0, "CommandRowValue")
            fuzzyCompare(value.width, value.implicitWidth, 1)
            fuzzyCompare(leftIn(label, card(0)) + label.width + 10, leftIn(loaded(0, "AssignedButtonIcon"), card(0)), 0.5)
        }

        function test_callbacks_carry_the_id() {
            show([entry("tracker.recenter", "Recenter", "Head Tracking", { category_start: true, button: "Button 2" }),
                  entry("camera.view.0", "Forward", "Camera", { category_start: true }),
                  entry("sim.togglePause", "Pause / Resume", "Simulator", { category_start: true, learning: true })])
            shell.clear()
            mouseClick(findChild(loaded(0, "UnassignButton"), "touch"))
            mouseClick(findChild(loaded(1, "LearnButton"), "button"))
            mouseClick(loaded(2, "LearnCancelButton"))
            compare(calls(), ["controller_unassign(tracker.recenter)", "controller_learn(camera.view.0)",
                              "controller_learn_cancel()"])
            // Only the ✕ box takes the click, not the text beside it.
            shell.clear()
            mouseClick(loaded(0, "CommandRowValue"))
            mouseClick(inRow(0, "CommandRowLabel"))
            compare(shell.calls.length, 0)
        }

        function test_icons_by_kind() {
            const files = ["camera.svg", "ht.pause.svg", "link.status.svg", "ht.recenter.svg", "ht.rebase.svg",
                           "ht.glance.svg", "ht.start.svg", "ht.resume.svg", "ht.main.svg"]
            const rows = files.map((f, kind) => entry("x." + kind, "Kind " + kind, "C", { kind: kind, category_start: kind === 0 }))
            show(rows)
            for (let kind = 0; kind < files.length; ++kind) {
                const icon = inRow(kind, "CommandRowIcon")
                verify(icon.source.toString().endsWith("icons/" + files[kind]), "kind " + kind + ": " + icon.source)
            }
        }

        function test_plain_text() {
            show([entry("x", "<b>label</b>", "<i>cat</i>", { category_start: true, button: "<b>B</b>" })])
            compare(inRow(0, "CommandRowLabel").textFormat, Text.PlainText)
            compare(loaded(0, "CommandRowText").textFormat, Text.PlainText)
            compare(loaded(0, "CommandRowValue").textFormat, Text.PlainText)
            compare(loaded(0, "CommandRowValue").text, "<b>B</b>")
        }
    }
}
