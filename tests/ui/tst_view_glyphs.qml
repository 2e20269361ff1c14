import QtQuick
import QtTest
import Talvor

// The default cameras' pictures: 200 x 200, black ink on transparency, so
// that the tile's tint decides their colour.
Rectangle {
    id: scene
    width: 200
    height: 200
    color: "#FFFF0000"

    Image {
        id: glyph
        width: 200
        height: 200
        smooth: false
    }

    TestCase {
        name: "ViewGlyphs"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function test_black_ink_on_transparency_data() {
            return ["default", "free", "circle", "ride-along", "runway", "tower", "linear-spot", "still-spot"]
                .map((id) => ({ tag: id, source: "qrc:/Talvor/icons/view." + id + ".png" }))
        }
        function test_black_ink_on_transparency(data) {
            glyph.source = data.source
            tryCompare(glyph, "status", Image.Ready)
            compare([glyph.sourceSize.width, glyph.sourceSize.height], [200, 200])
            compare([glyph.implicitWidth, glyph.implicitHeight], [200, 200])
            const image = grabImage(scene)
            let ink = 0
            let clear = 0
            for (let y = 0; y < 200; ++y) {
                for (let x = 0; x < 200; ++x) {
                    const g = image.green(x, y)
                    const b = image.blue(x, y)
                    if (g !== 0 || b !== 0)
                        fail("(" + x + ", " + y + ") has green " + g + " and blue " + b)
                    const r = image.red(x, y)
                    ink += r === 0
                    clear += r === 255
                }
            }
            // Some solid ink, and the red showing through elsewhere.
            verify(ink > 1000, ink + " fully inked pixels")
            verify(clear > 10000, clear + " clear pixels")
        }
    }
}
