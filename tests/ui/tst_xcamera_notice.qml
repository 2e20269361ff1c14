import QtQuick
import QtTest
import Talvor

// TestCase itself is invisible; the notice lives in this scene, over a
// control that must stay out of reach.
Item {
    id: scene
    width: 1180
    height: 820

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
        id: noticeComponent
        XCameraNotice { anchors.fill: parent }
    }

    TestCase {
        name: "XCameraNotice"
        when: windowShown

        property var notice: null

        function init() {
            failOnWarning(/.*/)
            scene.width = 1180
            scene.height = 820
            beneath.presses = 0
            beneath.wheels = 0
            shell.record_all("shell")
            notice = createTemporaryObject(noticeComponent, scene)
            verify(notice !== null)
        }
        function cleanup() { shell.reset() }

        function part(name) { return findChild(notice, name) }
        // Where a part's centre lies in the notice.
        function centreOf(name) {
            const item = part(name)
            return item.mapToItem(notice, item.width / 2, item.height / 2)
        }

        function test_texts_and_look() {
            compare(part("title").text, "V-Ereduv Enabled")
            compare(part("title").font.pixelSize, 20)
            compare(part("title").font.weight, Font.Bold)
            compare(String(part("title").color), "#ffffff")
            compare(part("title").lineCount, 1)
            compare(part("body").text,
                    "V-Ereduv support is now active. Make sure the Enable TrackIR option is turned on for every camera you'd like Talvor to control.")
            compare(part("body").font.pixelSize, 14)
            compare(String(part("body").color), "#99ebebf5")
            verify(part("body").lineCount > 1)
            compare(part("buttonLabel").text, "Got It!")
            compare(part("buttonLabel").font.pixelSize, 16)
            compare(part("buttonLabel").font.weight, Font.DemiBold)
            compare(String(part("backdrop").color), "#99000000")
            compare(String(part("card").color), "#2c2c2e")
            compare(String(part("card").border.color), "#1fffffff")
            compare(part("card").border.width, 1)
            compare(part("card").radius, 18)
            compare(String(part("button").color), "#ee6600")
            compare(part("button").radius, 12)
            compare(part("buttonTouch").cursorShape, Qt.PointingHandCursor)
            compare(part("blocker").cursorShape, Qt.ArrowCursor)
        }

        function test_card_geometry_data() {
            return [
                { tag: "default window", width: 1180, height: 820, card: 420 },
                { tag: "minimum window", width: 760, height: 560, card: 420 },
                { tag: "500 wide", width: 500, height: 560, card: 420 },
                { tag: "narrow", width: 440, height: 500, card: 360 },
            ]
        }
        function test_card_geometry(data) {
            scene.width = data.width
            scene.height = data.height
            const card = part("card")
            const title = part("title")
            const body = part("body")
            const button = part("button")
            waitForRendering(notice)
            compare(card.width, data.card)
            compare(card.x, (data.width - data.card) / 2)
            compare(card.y, (data.height - card.height) / 2)
            // 24 px paddings, 14 px spacing, and 24 px more below each text.
            const top = (item) => item.mapToItem(card, 0, 0)
            compare(title.width, data.card - 48)
            compare(body.width, data.card - 48)
            compare(button.width, data.card - 48)
            compare(top(title).x, 24)
            compare(top(button).x, 24)
            compare(button.height, 44)
            compare(top(title).y, 24)
            compare(title.height, title.implicitHeight + 24)
            compare(top(body).y, 24 + title.implicitHeight + 38)
            compare(body.height, body.implicitHeight + 24)
            compare(top(button).y, top(body).y + body.implicitHeight + 38)
            compare(card.height, top(button).y + 44 + 24)
            fuzzyCompare(part("buttonLabel").x, (button.width - part("buttonLabel").width) / 2, 1e-9)
            fuzzyCompare(part("buttonLabel").y, (44 - part("buttonLabel").height) / 2, 1e-9)
        }

        function test_got_it_fires_once_and_hides_nothing() {
            AppState.xcamera_hint_visible = true
            const p = centreOf("button")
            mouseClick(notice, p.x, p.y)
            compare(shell.calls.length, 1)
            compare(shell.calls[0].callback, "xcamera_hint_dismissed")
            compare(shell.calls[0].args, [])
            // Hiding is the shell's business.
            compare(AppState.xcamera_hint_visible, true)
            compare(beneath.presses, 0)

            // Pressed on the button, released off it: nothing.
            mousePress(notice, p.x, p.y)
            mouseMove(notice, p.x, p.y + 60)
            mouseRelease(notice, p.x, p.y + 60)
            mouseClick(notice, p.x, p.y, Qt.RightButton)
            compare(shell.calls.length, 1)
        }

        function test_clicks_elsewhere_do_nothing_and_reach_nothing() {
            const card = part("card")
            const spots = [
                Qt.point(10, 10), Qt.point(1170, 810), Qt.point(card.x - 5, card.y + 10),
                Qt.point(card.x + 6, card.y + 6), centreOf("title"), centreOf("body"),
                Qt.point(card.x + card.width / 2, part("button").mapToItem(notice, 0, 0).y - 5),
            ]
            for (const spot of spots) {
                for (const button of [Qt.LeftButton, Qt.RightButton, Qt.MiddleButton]) {
                    mouseClick(notice, spot.x, spot.y, button)
                    mouseDoubleClickSequence(notice, spot.x, spot.y, button)
                }
                mouseWheel(notice, spot.x, spot.y, 0, -120)
            }
            compare(shell.calls.length, 0)
            compare(beneath.presses, 0)
            compare(beneath.wheels, 0)
        }

        function test_no_key_dismisses() {
            scene.forceActiveFocus()
            for (const key of [Qt.Key_Escape, Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space, Qt.Key_Tab])
                keyClick(key)
            compare(shell.calls.length, 0)
            verify(notice.visible)
        }
    }
}
