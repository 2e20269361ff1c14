import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the buttons live in this scene.
Item {
    id: scene
    width: 400
    height: 100

    Component {
        id: buttonComponent
        CamerasTabButton {}
    }

    TestCase {
        name: "CamerasTabButton"
        when: windowShown

        SignalSpy { id: clicks; signalName: "clicked" }

        function init() { failOnWarning(/.*/) }

        function make(props) {
            const button = createTemporaryObject(buttonComponent, scene, props)
            verify(button !== null)
            clicks.target = button
            clicks.clear()
            return button
        }

        function test_looks_data() {
            return [
                { tag: "selected", selected: true, fill: "#48484a", text: "#ffffff" },
                { tag: "not selected", selected: false, fill: "#00000000", text: "#99ebebf5" },
            ]
        }
        function test_looks(data) {
            const button = make({ label: "Quick Views", selected: data.selected, width: 104 })
            const label = findChild(button, "label")
            compare(button.height, 26)
            compare(button.radius, 13)
            compare(String(button.color), data.fill)
            compare(button.border.width, 0)
            compare(label.text, "Quick Views")
            compare(label.textFormat, Text.PlainText)
            compare(String(label.color), data.text)
            compare(label.font.pixelSize, 12)
            compare(label.font.weight, Font.DemiBold)
            compare(label.width, label.implicitWidth)
            compare(label.height, label.implicitHeight)
            compare(label.x, (104 - label.width) / 2)
            compare(label.y, (26 - label.height) / 2)
            compare(findChild(button, "touch").cursorShape, Qt.PointingHandCursor)
            // Its layout size is its label's.
            compare(button.implicitWidth, label.implicitWidth)
            compare(button.implicitHeight, label.implicitHeight)
        }

        function test_switching_selected_is_immediate() {
            const button = make({ label: "Custom", width: 104 })
            button.selected = true
            compare(String(button.color), "#48484a")
            compare(String(findChild(button, "label").color), "#ffffff")
            button.selected = false
            compare(String(button.color), "#00000000")
            compare(String(findChild(button, "label").color), "#99ebebf5")
        }

        // The pointer over a tab changes nothing of its look.
        function test_no_hover_look_data() {
            return [{ tag: "selected", selected: true }, { tag: "not selected", selected: false }]
        }
        function test_no_hover_look(data) {
            const button = make({ label: "Custom", selected: data.selected, width: 104 })
            const looks = () => [String(button.color), String(findChild(button, "label").color), button.opacity, button.scale]
            mouseMove(scene, 390, 90)
            const before = looks()
            mouseMove(button, 52, 13)
            compare(looks(), before)
            mousePress(button, 52, 13)
            compare(looks(), before)
            mouseRelease(button, 52, 13)
            compare(looks(), before)
            compare(findChild(button, "touch").hoverEnabled, false)
        }

        // Too long for the pill: still centred, overflowing both sides.
        function test_overlong_label_stays_centred() {
            const button = make({ label: "A label far wider than the pill", width: 60 })
            const label = findChild(button, "label")
            verify(label.width > 60)
            verify(label.x < 0)
            compare(label.x, (60 - label.width) / 2)
        }

        // The selected tab still reports its click.
        function test_click_data() {
            return [
                { tag: "selected", selected: true },
                { tag: "not selected", selected: false },
            ]
        }
        function test_click(data) {
            const button = make({ label: "Default", selected: data.selected, width: 104 })
            mouseClick(button, 4, 4)
            mouseClick(button, 100, 22)
            compare(clicks.count, 2)
            compare(button.selected, data.selected)
        }
    }
}
