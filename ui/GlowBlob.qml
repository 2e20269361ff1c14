import QtQuick
import QtQuick.Shapes
import Talvor

// One soft glow of the home backdrop: a radial gradient square that drifts
// around its anchor on a slow two-frequency path and breathes, both scaled by
// its energy; while tracking runs the head's yaw and pitch lean it.
Item {
    id: blob
    property real area_width: 0
    property real area_height: 0
    property real anchor_x: 0
    property real anchor_y: 0
    property real base_size: 0
    property real energy: 1.0
    property real drift_x: 0
    property real drift_y: 0
    property real phase: 0
    property real period: 0
    property color colour: "transparent"

    // The energy as shown: every change eases over 300 ms.
    property real animated_energy: energy
    Behavior on animated_energy { NumberAnimation { duration: 300 } }

    readonly property real _e: animated_energy
    readonly property real _tau: AnimationClock.seconds
    // Time over the period, in radians; a glow without a period stands still.
    function _over(scale) { return period > 0 ? _tau / (scale * period) : 0 }

    readonly property real scale_factor: 1 + 0.25 * _e * Math.sin(1.7 * phase + _over(0.6))
    readonly property real size: base_size * scale_factor
    readonly property real centre_x: anchor_x * area_width
                                     + drift_x * _e * Math.sin(_over(1) + phase)
                                     + 0.35 * drift_x * _e * Math.sin(_over(0.6) + 1.3 * phase)
                                     - (AppState.tracking_running ? 2 * _e * AppState.head_yaw : 0)
    readonly property real centre_y: anchor_y * area_height
                                     + drift_y * _e * Math.cos(_over(1) + phase)
                                     + 0.25 * drift_y * _e * Math.sin(_over(0.7) + 0.9 * phase)
                                     + (AppState.tracking_running ? 2 * _e * AppState.head_pitch : 0)

    x: centre_x - 1.2 * size
    y: centre_y - 1.2 * size
    width: 2.4 * size
    height: 2.4 * size

    // The gradient's radius reaches the square's corners; it fades out halfway.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: 0
            fillGradient: RadialGradient {
                centerX: blob.width / 2
                centerY: blob.height / 2
                centerRadius: blob.width / 2 * Math.SQRT2
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0; color: Qt.rgba(blob.colour.r, blob.colour.g, blob.colour.b, 0.85) }
                GradientStop { position: 0.5; color: Qt.rgba(blob.colour.r, blob.colour.g, blob.colour.b, 0) }
            }
            startX: 0; startY: 0
            PathLine { x: blob.width; y: 0 }
            PathLine { x: blob.width; y: blob.height }
            PathLine { x: 0; y: blob.height }
            PathLine { x: 0; y: 0 }
        }
    }
}
