import QtQuick
import QtTest
import Talvor

// What AppState's pictures and a tinted icon really draw. Only the X11 backend
// draws graphical effects, so this file checks pixels in the Xvfb entry and
// skips elsewhere.
Item {
    id: scene
    width: 200
    height: 100

    TestCase {
        name: "Pixels"
        when: windowShown

        function init() {
            if (Qt.platform.pluginName !== "xcb")
                skip("pixel checks need the X11 platform")
            failOnWarning(/.*/)
        }

        function cleanup() {
            shell.reset()
        }

        Component {
            id: tinted
            TintedIcon {
                width: 40
                height: 40
                source: "qrc:/Talvor/icons/controller.svg"
                color: Theme.accent
            }
        }

        Component {
            id: swatch
            Rectangle { width: 6; height: 6; color: "#0000ff" }
        }

        Component {
            id: thumbnails
            Row {
                Repeater {
                    model: AppState.camera_thumbnails
                    Rectangle {
                        width: 12
                        height: 12
                        color: "#ff0000"
                        Image { anchors.fill: parent; source: model.source; visible: source != "" }
                    }
                }
            }
        }

        function test_a_tinted_icon_draws_in_its_colour() {
            const icon = createTemporaryObject(tinted, scene)
            waitForRendering(icon)
            const image = grabImage(icon)
            let accent = 0
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x) {
                    if (Qt.colorEqual(image.pixel(x, y), Theme.accent))
                        ++accent
                }
            }
            verify(accent > 20, "accent pixels: " + accent)
        }

        function test_thumbnails_show_their_pictures_and_empty_entries_nothing() {
            const picture = createTemporaryObject(swatch, scene)
            waitForRendering(picture)
            const path = shell.temp_path("blue.png")
            grabImage(picture).save(path)

            verify(shell.set("camera_thumbnails", [path, ""]))
            const row = createTemporaryObject(thumbnails, scene)
            waitForRendering(row)
            compare(row.width, 24)
            const image = grabImage(row)
            verify(Qt.colorEqual(image.pixel(6, 6), "#0000ff"), "picture: " + image.pixel(6, 6))
            verify(Qt.colorEqual(image.pixel(18, 6), "#ff0000"), "empty entry: " + image.pixel(18, 6))
        }
    }
}
