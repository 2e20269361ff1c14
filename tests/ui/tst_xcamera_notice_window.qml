import QtQuick
import QtTest
import Talvor

// The V-Ereduv notice as the window hosts it: over the content area, below a
// drawn menu bar, in front of the screens beneath.
TestCase {
    id: testCase
    name: "XCameraNoticeInWindow"
    when: windowShown

    property var window: null

    Component {
        id: probeComponent
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            property int presses: 0
            onPressed: presses++
        }
    }

    function init() {
        failOnWarning(/.*/)
        shell.record_all("shell")
        const component = Qt.createComponent("qrc:/Talvor/AppWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = createTemporaryObject(component, testCase)
        verify(window !== null)
        window.visible = true
        tryVerify(() => window.visible)
    }
    function cleanup() { shell.reset() }

    function part(name) { return findChild(window.contentItem, name) }
    function notice() { return part("xcameraNoticeLoader").item }
    function windowPos(item) { return item.mapToItem(null, 0, 0) }

    function test_card_centred_below_the_menu_bar_data() {
        return [
            { tag: "1180, no menu bar", w: 1180, h: 820, bar: false },
            { tag: "1180, drawn menu bar", w: 1180, h: 820, bar: true },
            { tag: "minimum size", w: 760, h: 560, bar: true },
        ]
    }
    function test_card_centred_below_the_menu_bar(data) {
        window.width = data.w
        window.height = data.h
        AppState.platform_windows = data.bar
        AppState.xcamera_hint_visible = true
        verify(notice() !== null)
        const top = data.bar ? window.menuBar.height : 0
        if (data.bar)
            verify(top > 0)
        tryCompare(notice(), "width", data.w)
        compare(notice().height, data.h - top)
        compare(windowPos(notice()).y, top)
        const card = findChild(notice(), "card")
        compare(card.width, 420)
        compare(windowPos(card).x, (data.w - 420) / 2)
        compare(windowPos(card).y, top + (data.h - top - card.height) / 2)

        AppState.xcamera_hint_visible = false
        compare(notice(), null)
    }

    function test_nothing_beneath_can_be_reached() {
        const probe = createTemporaryObject(probeComponent, part("homeView"))
        mouseClick(window.contentItem, 20, 20)
        compare(probe.presses, 1)
        verify(part("keyHandler").focus)

        AppState.xcamera_hint_visible = true
        waitForRendering(window.contentItem)
        const card = findChild(notice(), "card")
        const cardPos = windowPos(card)
        for (const spot of [Qt.point(20, 20), Qt.point(cardPos.x + 10, cardPos.y + 10),
                            Qt.point(cardPos.x + card.width / 2, cardPos.y + 30), Qt.point(1170, 810)])
            mouseClick(window.contentItem, spot.x, spot.y)
        compare(probe.presses, 1)
        compare(shell.calls.length, 0)
    }

    function test_got_it_only_tells_the_shell() {
        AppState.xcamera_hint_visible = true
        const button = findChild(notice(), "button")
        waitForRendering(window.contentItem)
        mouseClick(button, button.width / 2, 22)
        compare(shell.calls.length, 1)
        compare(shell.calls[0].callback, "xcamera_hint_dismissed")
        // Still shown: the shell's handler hides it.
        verify(notice() !== null)
        compare(AppState.xcamera_hint_visible, true)
    }

    function test_no_key_dismisses() {
        AppState.xcamera_hint_visible = true
        // The keys go to the window's own key handling.
        window.requestActivate()
        tryVerify(() => window.active)
        // A press on the notice's backdrop gives the key handler the focus.
        mouseClick(window.contentItem, 5, 5)
        tryCompare(part("keyHandler"), "activeFocus", true)
        for (const key of [Qt.Key_Escape, Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space])
            keyClick(key)
        verify(notice() !== null)
        compare(shell.calls.filter(c => c.callback === "xcamera_hint_dismissed").length, 0)
    }
}
