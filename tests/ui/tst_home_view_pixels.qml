import QtQuick
import QtTest
import Talvor

// What the home view really draws: tinted icons, the dial's face and the
// glows' gradient. Only the X11 backend draws the graphical effects, so this
// file runs in the Xvfb entry and skips elsewhere.
Rectangle {
    id: scene
    width: 1180
    height: 820
    color: "black"

    Component {
        id: homeComponent
        HomeView { width: 1180; height: 820 }
    }
    Component {
        id: blobComponent
        // Still (no energy), on black, away from everything else.
        GlowBlob {
            area_width: 1180; area_height: 820; anchor_x: 0.5; anchor_y: 0.5
            base_size: 100; energy: 0; period: 12; colour: "#ff375f"
        }
    }

    TestCase {
        name: "HomeViewPixels"
        when: windowShown

        function initTestCase() { AnimationClock.frozen = true }
        function init() {
            if (Qt.platform.pluginName !== "xcb")
                skip("graphical effects draw only on the X11 backend")
            failOnWarning(/.*/)
            AnimationClock.seconds = 0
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
        function channels(colour) { return [colour.r * 255, colour.g * 255, colour.b * 255] }

        function test_icons_and_face() {
            AppState.sim_connected = true
            AppState.tracking_running = true
            AppState.glance_active = true
            const home = createTemporaryObject(homeComponent, scene)
            tryCompare(findChild(home, "HomeBackground"), "opacity", 1.0)
            waitForRendering(scene)
            const image = grabImage(scene)

            // The settings cog's ring, 3 px right of the middle of its 22 px icon.
            near(rgb(image, findChild(home, "SettingsPill"), 26.5, 20.5), [0xEE, 0x66, 0x00], 1, "settings icon")
            // The stop square fills the middle of its button in white.
            const stop = findChild(findChild(home, "StopButton"), "layer")
            near(rgb(image, stop, 40, 40), [255, 255, 255], 1, "stop icon")
            // The eye's pupil in warning yellow while glance mode is on.
            const glance = findChild(findChild(home, "GlanceButton"), "layer")
            near(rgb(image, glance, 40, 40), [0xFF, 0xD6, 0x0A], 1, "glance icon")

            // The face's gradient, below the highlight: orange while running.
            const face = findChild(home, "face")
            const t = 120.5 / 144
            const top = channels(home.dial_face_top_colour)
            const bottom = channels(home.dial_face_bottom_colour)
            near(rgb(image, face, 72, 120), top.map((v, i) => v * (1 - t) + bottom[i] * t), 3, "dial face")
        }

        function test_glow_gradient() {
            const blob = createTemporaryObject(blobComponent, scene)
            compare([blob.width, blob.height], [240, 240])
            waitForRendering(scene)
            const image = grabImage(scene)
            // The colour at 85 % in the middle, gone halfway to the square's corner.
            near(rgb(image, blob, 120, 120), [0xFF * 0.85, 0x37 * 0.85, 0x5F * 0.85], 3, "centre")
            const reach = 120 * Math.SQRT2 / 2
            const d = reach / 2
            near(rgb(image, blob, 120 + d, 120), [0xFF * 0.85 / 2, 0x37 * 0.85 / 2, 0x5F * 0.85 / 2], 4, "halfway")
            near(rgb(image, blob, 120 + reach + 2, 120), [0, 0, 0], 0, "beyond")
            near(rgb(image, blob, 2, 2), [0, 0, 0], 0, "corner")
        }
    }
}
