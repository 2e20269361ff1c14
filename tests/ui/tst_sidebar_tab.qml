import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the controls live in this scene.
Item {
    id: scene
    width: 600
    height: 300

    Component {
        id: tabComponent
        SidebarTab { width: 192; text: "Camera"; icon: "qrc:/Talvor/icons/controller.svg" }
    }

    TestCase {
        name: "SidebarTab"
        when: windowShown

        SignalSpy { id: clicks; signalName: "clicked" }

        function init() { failOnWarning(/.*/) }

        function make(props) {
            const tab = createTemporaryObject(tabComponent, scene, props)
            verify(tab !== null)
            clicks.target = tab
            clicks.clear()
            return tab
        }

        function test_geometry() {
            const tab = make({})
            compare(tab.implicitHeight, 40)
            const label = findChild(tab, "label")
            verify(label.implicitWidth > 30)
            compare(tab.implicitWidth, 50 + label.implicitWidth)
            compare(label.x, 42)
            compare(label.width, 192 - 50)
            compare(label.height, 40)
            compare(label.font.pixelSize, 14)
            compare(label.horizontalAlignment, Text.AlignLeft)
            compare(label.verticalAlignment, Text.AlignVCenter)
            const icon = findChild(tab, "icon")
            compare([icon.x, icon.y, icon.width, icon.height], [12, 10, 20, 20])
            compare(findChild(tab, "background").radius, 9)
            compare(findChild(tab, "touch").cursorShape, Qt.PointingHandCursor)
        }

        function test_no_icon_keeps_the_label_in_line() {
            const tab = make({ icon: "" })
            verify(!findChild(tab, "icon").visible)
            compare(findChild(tab, "label").x, 42)
        }

        function test_looks_data() {
            return [
                { tag: "selected", selected: true, hover: false,
                  background: "#1affffff", icon: "#ee6600", label: "#ffffff", weight: 600 },
                { tag: "selected hovered", selected: true, hover: true,
                  background: "#1affffff", icon: "#ee6600", label: "#ffffff", weight: 600 },
                { tag: "hovered", selected: false, hover: true,
                  background: "#0dffffff", icon: "#99ebebf5", label: "#99ebebf5", weight: 400 },
                { tag: "plain", selected: false, hover: false,
                  background: "#00000000", icon: "#99ebebf5", label: "#99ebebf5", weight: 400 },
            ]
        }
        function test_looks(data) {
            const tab = make({ selected: data.selected })
            mouseMove(scene, data.hover ? 100 : 500, 20)
            compare(String(findChild(tab, "background").color), data.background)
            compare(String(findChild(tab, "icon").color), data.icon)
            compare(String(findChild(tab, "label").color), data.label)
            compare(findChild(tab, "label").font.weight, data.weight)
            if (data.hover) {
                // Held down: still the same look.
                mousePress(scene, 100, 20)
                compare(String(findChild(tab, "background").color), data.background)
                mouseRelease(scene, 100, 20)
            }
        }

        function test_selection_switches_everything_at_once() {
            const tab = make({})
            tab.selected = true
            compare(findChild(tab, "label").font.weight, 600)
            compare(String(findChild(tab, "label").color), "#ffffff")
            compare(String(findChild(tab, "icon").color), "#ee6600")
            compare(String(findChild(tab, "background").color), "#1affffff")
        }

        function test_clicks() {
            const tab = make({ selected: true })
            mouseClick(tab, 100, 20)
            compare(clicks.count, 1)
            // The tab never selects itself.
            verify(tab.selected)
            tab.selected = false
            mouseClick(tab, 100, 20)
            compare(clicks.count, 2)
            verify(!tab.selected)

            mousePress(tab, 100, 20)
            mouseMove(tab, 100, 60)
            mouseRelease(tab, 100, 60)
            mouseClick(tab, 100, 20, Qt.RightButton)
            compare(clicks.count, 2)
        }
    }
}
