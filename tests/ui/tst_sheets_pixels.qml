import QtQuick
import QtTest
import Talvor

// What the sheets really draw: the drawer's rounded left corners and shadow,
// translucent bars over black, the control bar's tinted icons. Graphical
// effects draw only on the X11 backend, so this file runs in the Xvfb entry
// and skips elsewhere. grabImage polishes and renders the window itself, so a
// change shows in the next grab.
Rectangle {
    id: scene
    width: 900
    height: 520
    color: "#FF808080"  // a grey that shows the drawer's shadow

    CamerasSheet {
        id: drawer
        x: 500
        width: 340
        height: 400
    }
    SettingsSheet {
        id: settings
        y: 400
        width: 620
        height: 120
    }

    TestCase {
        name: "SheetsPixels"
        when: windowShown

        function init() {
            if (Qt.platform.pluginName !== "xcb")
                skip("graphical effects draw only on the X11 backend")
            failOnWarning(/.*/)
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
        // A colour at `alpha` over an opaque background (black by default).
        function over(rgb, alpha, background) {
            return rgb.map((c, i) => Math.round(c * alpha + (background ? background[i] : 0) * (1 - alpha)))
        }
        function overBlack(rgb, alpha) { return over(rgb, alpha) }

        function test_drawer_corners_border_and_shadow() {
            AppState.settings_page = 1
            const image = grabImage(scene)
            const border = overBlack([255, 255, 255], 0x1F / 255)
            // The left border halfway down; the right edge's border at the top
            // corner, which is square.
            near(rgb(image, drawer, 0, 200), border, 3, "left border")
            near(rgb(image, drawer, 339, 0), border, 3, "square top-right corner")
            near(rgb(image, drawer, 339, 399), border, 3, "square bottom-right corner")
            // The left corners are cut round: the grey (under the shadow)
            // shows where a square corner would be.
            verify(rgb(image, drawer, 1, 1)[0] > 50, "top-left corner " + rgb(image, drawer, 1, 1))
            verify(rgb(image, drawer, 1, 398)[0] > 50, "bottom-left corner " + rgb(image, drawer, 1, 398))
            // The header bar over black, inside the border.
            near(rgb(image, drawer, 120, 40), overBlack([0x1C, 0x1C, 0x1E], 0xCC / 255), 2, "header")
            // The shadow darkens the grey beside the drawer, fading out.
            const close = rgb(image, drawer, -4, 200)[0]
            const further = rgb(image, drawer, -24, 200)[0]
            verify(close < further && further < 0x80, "shadow " + close + ", " + further)
            compare(rgb(image, drawer, -100, 200), [0x80, 0x80, 0x80])
        }

        function test_sidebar_over_black() {
            AppState.settings_page = 1
            const image = grabImage(scene)
            const sidebar = overBlack([0x1C, 0x1C, 0x1E], 0xCC / 255)
            near(rgb(image, settings, 212, 110), sidebar, 2, "sidebar")
            near(rgb(image, settings, 219, 60), over([255, 255, 255], 0x1F / 255, sidebar), 3, "divider")
            // The page's left margin, beside its cards.
            near(rgb(image, settings, 230, 60), [0, 0, 0], 0, "column")
        }

        // The start icon's triangle and the pill's dot, in their colours.
        function test_control_bar_icons_and_dot() {
            AppState.settings_page = 0
            AppState.tracking_running = false
            const bar = findChild(settings, "controlBarLoader").item
            const start = findChild(bar, "startStopButton")
            const pill = findChild(bar, "statusPill")
            let image = grabImage(scene)
            // The icon is 18 px, 12 px in and 7 px down; its middle is the
            // triangle.
            near(rgb(image, start, 12 + 9, 7 + 9), [0xEE, 0x66, 0x00], 8, "start icon")
            const dot = findChild(pill, "dot")
            near(rgb(image, dot, 5, 5), over([0xEB, 0xEB, 0xF5], 0x99 / 255, [0x2C, 0x2C, 0x2E]), 2,
                 "stopped dot over the capsule")
            AppState.tracking_running = true
            image = grabImage(scene)
            near(rgb(image, dot, 5, 5), [0x30, 0xD1, 0x58], 2, "running dot")
        }
    }
}
