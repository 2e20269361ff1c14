import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the controls live in this scene.
Item {
    id: scene
    width: 600
    height: 300

    Component {
        id: entryComponent
        ContextMenuEntry { width: 158; text: "Assign Button…" }
    }

    TestCase {
        name: "ContextMenuEntry"
        when: windowShown

        SignalSpy { id: clicks; signalName: "clicked" }

        function init() { failOnWarning(/.*/) }

        function make(props) {
            const entry = createTemporaryObject(entryComponent, scene, props)
            verify(entry !== null)
            clicks.target = entry
            clicks.clear()
            return entry
        }
        function label(entry) { return findChild(entry, "label") }
        function background(entry) { return String(findChild(entry, "background").color) }

        function test_geometry() {
            const entry = make({})
            compare(entry.implicitHeight, 34)
            compare(label(entry).x, 10)
            compare(label(entry).y, (34 - label(entry).height) / 2)
            compare(label(entry).font.pixelSize, 14)
            compare(label(entry).width, label(entry).implicitWidth)
            compare(findChild(entry, "background").radius, 6)
            compare(findChild(entry, "touch").cursorShape, Qt.ArrowCursor)
        }

        function test_looks_data() {
            return [
                { tag: "plain", props: {}, hover: false, background: "#00000000", label: "#ffffff" },
                { tag: "hovered", props: {}, hover: true, background: "#3a3a3c", label: "#ffffff" },
                { tag: "own colour", props: { text_color: "#FF453A" }, hover: false,
                  background: "#00000000", label: "#ff453a" },
                { tag: "dimmed", props: { dimmed: true }, hover: false, background: "#00000000", label: "#4debebf5" },
                { tag: "dimmed hovered", props: { dimmed: true }, hover: true, background: "#3a3a3c", label: "#4debebf5" },
                { tag: "dimmed own colour", props: { dimmed: true, text_color: "#FF453A" }, hover: false,
                  background: "#00000000", label: "#4debebf5" },
            ]
        }
        function test_looks(data) {
            const entry = make(data.props)
            mouseMove(scene, data.hover ? 50 : 500, 17)
            compare(background(entry), data.background)
            compare(String(label(entry).color), data.label)
        }

        function test_dimming_returns_to_the_own_colour() {
            const entry = make({ text_color: Theme.destructive, dimmed: true })
            compare(String(label(entry).color), "#4debebf5")
            entry.dimmed = false
            compare(String(label(entry).color), "#ff453a")
        }

        function test_clicks_also_when_dimmed() {
            const entry = make({ dimmed: true })
            mouseClick(entry, 50, 17)
            compare(clicks.count, 1)
            mouseClick(entry, 50, 17, Qt.RightButton)
            compare(clicks.count, 1)
        }

        function test_press_on_one_release_on_another_fires_neither() {
            const first = make({})
            const second = createTemporaryObject(entryComponent, scene, { y: 34, text: "Clear Button" })
            const secondClicks = createTemporaryObject(spyComponent, scene, { target: second })
            mousePress(first, 50, 17)
            mouseMove(second, 50, 17)
            mouseRelease(second, 50, 17)
            compare(clicks.count, 0)
            compare(secondClicks.count, 0)
        }

        Component {
            id: spyComponent
            SignalSpy { signalName: "clicked" }
        }
    }
}
