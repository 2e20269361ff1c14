import QtQuick
import QtTest
import Talvor

// What the menu really draws: a translucent panel over its own shadow, the
// hover highlight and the check mark. Only the X11 backend draws the shadow,
// so this file runs in the Xvfb entry and skips elsewhere.
Rectangle {
    id: scene
    width: 600
    height: 600
    color: "#FF1C1C1E"  // the dark surface the expected values are worked out over

    AppMenu { id: menu; anchors.fill: parent }

    TestCase {
        name: "AppMenuPixels"
        when: windowShown

        function init() {
            if (Qt.platform.pluginName !== "xcb")
                skip("graphical effects draw only on the X11 backend")
            failOnWarning(/.*/)
            AppState.menu_open = true
            // A reset hands the menu fresh lists: wait until their rows are placed.
            tryVerify(() => !isPolishScheduled(findChild(menu, "presets")))
        }
        function cleanup() { shell.reset() }

        // The 8-bit result of a colour at `alpha` over an opaque background.
        function over(channel, alpha, background) {
            return Math.round(channel * alpha + background * (1 - alpha))
        }
        function rgb(image, x, y) { return [image.red(x, y), image.green(x, y), image.blue(x, y)] }
        function near(actual, expected, tolerance, what) {
            for (let i = 0; i < 3; ++i)
                verify(Math.abs(actual[i] - expected[i]) <= tolerance,
                       what + ": " + actual + " is not " + expected)
        }
        // Shadow (black at 0xA0), then the panel (#2C2C2E at 0xEE), over the scene.
        function panelOverShadow() {
            const bg = [0x1C, 0x1C, 0x1E]
            const panel = [0x2C, 0x2C, 0x2E]
            return bg.map((b, i) => over(panel[i], 0xEE / 255, over(0, 0xA0 / 255, b)))
        }
        // A spot of the "Snappy" row right of its label, far from the panel's edges.
        readonly property point rowSpot: Qt.point(20 + 200, 62 + 92)

        function test_panel_over_its_shadow() {
            mouseMove(scene, 500, 580)
            const image = grabImage(scene)
            near(rgb(image, rowSpot.x, rowSpot.y), panelOverShadow(), 2, "panel")
            // The shadow spreads beyond the panel's edge and fades out.
            const beside = rgb(image, 20 - 4, 62 + 150)
            verify(beside[0] < 0x1C - 4 && beside[2] < 0x1E - 4, "shadow beside the panel: " + beside)
            compare(rgb(image, 150, 62 + 301 + 40), [0x1C, 0x1C, 0x1E])
            compare(rgb(image, 500, 580), [0x1C, 0x1C, 0x1E])
        }

        function test_hovered_row() {
            mouseMove(scene, rowSpot.x, rowSpot.y)
            const image = grabImage(scene)
            near(rgb(image, rowSpot.x, rowSpot.y), panelOverShadow().map(c => over(255, 0x1A / 255, c)), 2,
                 "hovered row")
        }

        function test_check_mark_is_accent() {
            mouseMove(scene, 500, 580)
            AppState.preset_name = "Chill"
            const image = grabImage(scene)
            // The thin strokes are smoothed into the panel: the most orange
            // pixel of the mark's box is clearly orange, not white or grey.
            const check = findChild(findChild(menu, "factoryRows").itemAt(2), "checkMark")
            const box = check.mapToItem(scene, 0, 0)
            let best = null
            for (let y = Math.floor(box.y); y < box.y + check.height; ++y)
                for (let x = Math.floor(box.x); x < box.x + check.width; ++x) {
                    const p = rgb(image, x, y)
                    if (best === null || p[0] - p[2] > best[0] - best[2])
                        best = p
                }
            verify(best[0] > 0xA0 && best[0] - best[1] > 0x50 && best[2] < 0x20, "check mark: " + best)
        }
    }
}
