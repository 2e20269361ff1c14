import QtQuick
import QtTest
import QtQuick.Layouts
import Talvor

// TestCase itself is invisible; the controls live in this scene.
Item {
    id: scene
    width: 600
    height: 300

    TestCase {
        name: "ActionButton"
        when: windowShown

        Component {
            id: buttonComponent
            ActionButton {}
        }
        SignalSpy { id: clicks; signalName: "clicked" }

        readonly property url glyph: "qrc:/Talvor/icons/controller.svg"

        function init() { failOnWarning(/.*/) }

        function make(props) {
            const button = createTemporaryObject(buttonComponent, scene, props)
            verify(button !== null)
            clicks.target = button
            clicks.clear()
            return button
        }

        function background(button) { return findChild(button, "background").color }
        function label(button) { const part = findChild(button, "labelPart"); return part.item }
        function icon(button) { const part = findChild(button, "iconPart"); return part.item }

        function test_preferred_size_and_parts_data() {
            return [
                { tag: "empty", text: "", icon: false },
                { tag: "icon only", text: "", icon: true },
                { tag: "text only", text: "Refresh list", icon: false },
                { tag: "icon and text", text: "Recenter", icon: true },
            ]
        }
        function test_preferred_size_and_parts(data) {
            const button = make({ text: data.text, icon: data.icon ? glyph : "" })
            compare(button.implicitHeight, 32)
            compare(button.Layout.minimumHeight, 32)
            compare(icon(button) !== null, data.icon)
            compare(label(button) !== null, data.text !== "")
            let expected = 24
            if (data.icon) expected += 18
            if (data.icon && data.text !== "") expected += 6
            if (data.text !== "") {
                verify(label(button).implicitWidth > 20)
                expected += label(button).implicitWidth
                compare(label(button).text, data.text)
                compare(label(button).font.pixelSize, 14)
                compare(label(button).font.weight, Font.Medium)
                compare(label(button).height, 32)
            }
            if (data.icon) {
                compare(icon(button).width, 18)
                compare(icon(button).height, 18)
                compare(findChild(button, "iconPart").y, 7)
            }
            compare(button.implicitWidth, expected)
            compare(button.Layout.minimumWidth, expected)
        }

        function test_content_centred_with_equal_space() {
            const button = make({ text: "Use", icon: glyph, width: 200 })
            const iconX = findChild(button, "iconPart").x
            const labelPart = findChild(button, "labelPart")
            compare(labelPart.x, iconX + 24)
            const right = 200 - (labelPart.x + label(button).implicitWidth)
            fuzzyCompare(iconX, right, 1e-9)
            verify(iconX > 12)

            // Too narrow: the content starts at the left padding and runs past the right one.
            button.width = 30
            compare(findChild(button, "iconPart").x, 12)
            compare(labelPart.x, 36)
        }

        function test_parts_follow_text_and_icon_at_run_time() {
            const button = make({ width: 160 })
            compare(icon(button), null)
            compare(label(button), null)
            button.icon = glyph
            verify(icon(button) !== null)
            fuzzyCompare(findChild(button, "iconPart").x, (160 - 18) / 2, 1e-9)
            button.text = "Start"
            verify(label(button) !== null)
            button.icon = ""
            compare(icon(button), null)
            fuzzyCompare(findChild(button, "labelPart").x, (160 - label(button).implicitWidth) / 2, 1e-9)
            button.text = ""
            compare(label(button), null)
            compare(button.implicitWidth, 24)
        }

        function test_colours_data() {
            return [
                { tag: "plain", primary: false, hover: false, background: "#2c2c2e", content: "#ee6600" },
                { tag: "plain hovered", primary: false, hover: true, background: "#3a3a3c", content: "#ee6600" },
                { tag: "primary", primary: true, hover: false, background: "#ee6600", content: "#ffffff" },
                { tag: "primary hovered", primary: true, hover: true, background: "#ee6600", content: "#ffffff" },
            ]
        }
        function test_colours(data) {
            const button = make({ text: "Done", icon: glyph, primary: data.primary, width: 120 })
            if (data.hover)
                mouseMove(button, 60, 16)
            else
                mouseMove(scene, 590, 290)
            compare(String(background(button)), data.background)
            compare(String(label(button).color), data.content)
            compare(String(icon(button).color), data.content)
            compare(findChild(button, "background").radius, 8)

            // Pressing and holding changes nothing: no pressed look.
            if (data.hover) {
                mousePress(button, 60, 16)
                compare(String(background(button)), data.background)
                compare(String(label(button).color), data.content)
                compare(String(icon(button).color), data.content)
                mouseRelease(button, 60, 16)
            }
        }

        function test_primary_switched_under_the_pointer() {
            const button = make({ text: "720p", width: 120 })
            mouseMove(button, 60, 16)
            compare(String(background(button)), "#3a3a3c")
            button.primary = true
            compare(String(background(button)), "#ee6600")
            compare(String(label(button).color), "#ffffff")
            button.primary = false
            compare(String(background(button)), "#3a3a3c")
        }

        function test_clicks() {
            const button = make({ width: 100 })
            mouseClick(button, 50, 16)
            compare(clicks.count, 1)

            // Pressed inside, released outside: no click.
            mousePress(button, 50, 16)
            mouseMove(button, 50, 60)
            mouseRelease(button, 50, 60)
            compare(clicks.count, 1)

            // Pressed inside, out and back in before the release: a click.
            mousePress(button, 50, 16)
            mouseMove(button, 150, 16)
            mouseMove(button, 60, 16)
            mouseRelease(button, 60, 16)
            compare(clicks.count, 2)

            mouseClick(button, 50, 16, Qt.RightButton)
            mouseClick(button, 50, 16, Qt.MiddleButton)
            compare(clicks.count, 2)
        }

        function test_cursor_and_focus() {
            const button = make({ text: "Log" })
            compare(findChild(button, "touch").cursorShape, Qt.PointingHandCursor)
            mouseClick(button, 10, 10)
            verify(!button.activeFocus)
        }
    }
}
