import QtQuick
import QtTest
import Talvor

// What the controls really draw: translucent fills, tinted icons and shadows.
// Only the X11 backend draws the graphical effects, so this file runs in the
// Xvfb entry and skips elsewhere.
Rectangle {
    id: scene
    width: 700
    height: 700
    color: "#FF1C1C1E"  // the dark surface the expected values are worked out over

    SidebarTab { id: selectedTab; x: 10; y: 10; width: 192; text: "Head"; selected: true; icon: "qrc:/Talvor/icons/head_tracking.svg" }
    SidebarTab { id: hoveredTab; x: 10; y: 60; width: 192; text: "Other"; icon: "qrc:/Talvor/icons/head_tracking.svg" }
    ActionButton { id: plainButton; x: 10; y: 110; width: 120; icon: "qrc:/Talvor/icons/head_tracking.svg" }
    ActionButton { id: primaryButton; x: 140; y: 110; width: 120; primary: true; icon: "qrc:/Talvor/icons/head_tracking.svg" }
    ToggleSwitch { id: offSwitch; x: 10; y: 160; width: 51 }
    SettingSlider { id: slider; x: 10; y: 210; width: 200 }

    Item {
        id: noticeArea
        x: 0; y: 260; width: 700; height: 440
        visible: false
        XCameraNotice { id: notice; anchors.fill: parent }
    }

    TestCase {
        name: "ControlsPixels"
        when: windowShown

        function init() {
            if (Qt.platform.pluginName !== "xcb")
                skip("graphical effects draw only on the X11 backend")
            failOnWarning(/.*/)
        }

        // The 8-bit result of a colour at `alpha` over an opaque background.
        function over(channel, alpha, background) {
            return Math.round(channel * alpha + background * (1 - alpha))
        }
        function rgb(image, item, x, y) {
            const p = item.mapToItem(scene, x, y)
            return [image.red(p.x, p.y), image.green(p.x, p.y), image.blue(p.x, p.y)]
        }
        function near(actual, expected, tolerance, what) {
            for (let i = 0; i < 3; ++i)
                verify(Math.abs(actual[i] - expected[i]) <= tolerance,
                       what + ": " + actual + " is not " + expected)
        }

        function test_translucent_fills_are_exact() {
            mouseMove(hoveredTab, 170, 20)
            waitForRendering(scene)
            const image = grabImage(scene)
            // White at 0x1A over #1C1C1E: a filled spot away from the text.
            compare(rgb(image, selectedTab, 180, 20),
                    [over(255, 0x1A / 255, 0x1C), over(255, 0x1A / 255, 0x1C), over(255, 0x1A / 255, 0x1E)])
            compare(rgb(image, hoveredTab, 180, 20),
                    [over(255, 0x0D / 255, 0x1C), over(255, 0x0D / 255, 0x1C), over(255, 0x0D / 255, 0x1E)])
            compare(rgb(image, primaryButton, 5, 16), [0xEE, 0x66, 0x00])
            compare(rgb(image, plainButton, 5, 16), [0x2C, 0x2C, 0x2E])
        }

        function test_icons_are_tinted() {
            mouseMove(scene, 650, 20)
            waitForRendering(scene)
            const image = grabImage(scene)
            // The middle of the head in the 20 px icon at (12, 10) of the tab.
            near(rgb(image, selectedTab, 22, 17), [0xEE, 0x66, 0x00], 1, "selected tab icon")
            near(rgb(image, hoveredTab, 22, 17),
                 [over(0xEB, 0x99 / 255, 0x1C), over(0xEB, 0x99 / 255, 0x1C), over(0xF5, 0x99 / 255, 0x1E)],
                 2, "tab icon")
            // The same spot of the 18 px icon, centred in the 32 px high buttons.
            const iconY = 7 + 44.5 / 128 * 18
            near(rgb(image, plainButton, 60, iconY), [0xEE, 0x66, 0x00], 1, "plain button icon")
            near(rgb(image, primaryButton, 60, iconY), [0xFF, 0xFF, 0xFF], 1, "primary button icon")
        }

        function test_shadows_are_drawn() {
            noticeArea.visible = true
            waitForRendering(scene)
            const image = grabImage(scene)
            // Just below the knob, inside the off track (#39393D).
            const underKnob = rgb(image, offSwitch, 15, 30)
            verify(underKnob[0] < 0x39 && underKnob[2] < 0x3D, "knob shadow: " + underKnob)
            // Just below the handle, over the window background.
            const underHandle = rgb(image, slider, 11, 26)
            verify(underHandle[0] < 0x1C && underHandle[2] < 0x1E, "handle shadow: " + underHandle)
            // The backdrop, away from the card: black at 0x99 over the background.
            compare(rgb(image, notice, 3, 3), [over(0, 0x99 / 255, 0x1C), over(0, 0x99 / 255, 0x1C), over(0, 0x99 / 255, 0x1E)])
            // Just below the card its shadow darkens the backdrop further.
            const card = findChild(notice, "card")
            const underCard = rgb(image, card, card.width / 2, card.height + 4)
            verify(underCard[0] < over(0, 0x99 / 255, 0x1C), "card shadow: " + underCard)
            noticeArea.visible = false
        }
    }
}
