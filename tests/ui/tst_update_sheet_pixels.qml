import QtQuick
import QtTest
import Talvor

// What the update sheet really draws: the translucent backdrop and fills, the
// buttons' gradient and the shadow. Only the X11 backend draws the shadow, so
// this file runs in the Xvfb entry and skips elsewhere.
Rectangle {
    id: scene
    width: 1000
    height: 700
    color: "#ffffff"

    UpdateSheet { id: sheet; anchors.fill: parent }

    TestCase {
        name: "UpdateSheetPixels"
        when: windowShown

        function init() {
            if (Qt.platform.pluginName !== "xcb")
                skip("graphical effects draw only on the X11 backend")
            failOnWarning(/.*/)
        }
        function cleanup() { shell.reset() }

        function rgb(image, item, x, y) {
            const p = item.mapToItem(scene, x, y)
            return [image.red(p.x, p.y), image.green(p.x, p.y), image.blue(p.x, p.y)]
        }
        function near(actual, expected, tolerance, what) {
            for (let i = 0; i < 3; ++i)
                verify(Math.abs(actual[i] - expected[i]) <= tolerance,
                       what + ": " + actual + " is not " + expected)
        }
        function part(name) { return findChild(sheet, name) }

        function test_fills() {
            AppState.update_title = "Version 1.2.0 (build 130)"
            AppState.update_state = 2
            waitForRendering(scene)
            const image = grabImage(scene)
            // Black at 0x99 over white.
            const dimmed = Math.round(255 * (1 - 0x99 / 255))
            near(rgb(image, sheet, 3, 3), [dimmed, dimmed, dimmed], 1, "backdrop")
            const panel = part("panel")
            near(rgb(image, panel, panel.width / 2, 16), [0, 0, 0], 0, "panel")
            // The shadow darkens the backdrop just outside the panel.
            const shadow = rgb(image, panel, panel.width / 2, panel.height + 6)
            verify(shadow[0] < dimmed - 10, "shadow: " + shadow)
            // White at 0x1A over the black panel.
            const later = part("laterButton").item
            near(rgb(image, later, 8, 24), [26, 26, 26], 1, "Later")
            // The gradient runs from #EE8800 at the top to #CC7000 at the bottom.
            const install = part("installButton").item
            near(rgb(image, install, install.width / 2, 1), [0xEE, 0x88, 0x00], 3, "Install top")
            near(rgb(image, install, install.width / 2, 46), [0xCC, 0x70, 0x00], 3, "Install bottom")
            near(rgb(image, install, 6, 24), [0xDD, 0x7C, 0x00], 3, "Install middle")
        }

        function test_progress() {
            AppState.update_notes = ""
            AppState.update_progress = 0.5
            AppState.update_state = 3
            waitForRendering(scene)
            const image = grabImage(scene)
            const track = part("progressBarCell").item
            near(rgb(image, track, 100, 3), [0xEE, 0x88, 0x00], 1, "fill")
            // White at 0x26 over black.
            near(rgb(image, track, 320, 3), [38, 38, 38], 1, "track")
        }
    }
}
