import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the notices live in this scene.
Item {
    id: scene
    width: 400
    height: 300

    Component { id: promptComponent; AssignButtonPrompt { width: 340; height: implicitHeight } }
    Component { id: offComponent; ControllerOffNotice { width: 340; height: implicitHeight } }

    TestCase {
        name: "CamerasNotices"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function test_looks_data() {
            return [
                { tag: "prompt", component: promptComponent, text: "Hold the controller button you want to use.",
                  weight: Font.Bold, colour: "#ee6600" },
                { tag: "controller off", component: offComponent,
                  text: "Remote Controller is off: turn it on in Settings to use its buttons.",
                  weight: Font.Normal, colour: "#4debebf5" },
            ]
        }
        function test_looks(data) {
            const notice = createTemporaryObject(data.component, scene)
            const text = findChild(notice, "text")
            compare(text.text, data.text)
            compare(text.textFormat, Text.PlainText)
            compare(text.font.pixelSize, 11)
            compare(text.font.weight, data.weight)
            compare(text.font.italic, false)
            compare(text.font.letterSpacing, 0)
            compare(String(text.color), data.colour)
            compare(text.wrapMode, Text.WordWrap)
            compare([text.horizontalAlignment, text.verticalAlignment], [Text.AlignLeft, Text.AlignTop])
            compare(text.Accessible.name, data.text)
            // At a window 800 wide: 304 wide at (18, 10), the notice 10 more than the text.
            compare([text.x, text.y, text.width], [18, 10, 304])
            compare(notice.implicitHeight, 10 + text.implicitHeight)
            compare(text.height, notice.height - 10)
            // The text is all there is: nothing takes the pointer.
            compare(notice.children.length, 1)
        }

        // A narrow sheet wraps the text onto more lines: taller, never wider.
        function test_narrow_sheet_wraps_data() {
            return [{ tag: "prompt", component: promptComponent }, { tag: "controller off", component: offComponent }]
        }
        function test_narrow_sheet_wraps(data) {
            const wide = createTemporaryObject(data.component, scene)
            const narrow = createTemporaryObject(data.component, scene, { width: 120 })
            const text = findChild(narrow, "text")
            compare(text.width, 84)
            verify(text.lineCount > findChild(wide, "text").lineCount)
            verify(narrow.implicitHeight > wide.implicitHeight)
            verify(text.contentWidth <= 84)
        }
    }
}
