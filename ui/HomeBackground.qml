import QtQuick
import QtQuick.Shapes
import Talvor

// The home screen's backdrop: black, five drifting glows tinted by the
// intervention, and a vignette; dimmed while X-Plane is not connected.
Item {
    id: root
    // The HomeView: its glow energy and colour tint.
    property Item view

    opacity: AppState.sim_connected ? 1.0 : 0.35
    Behavior on opacity { NumberAnimation { duration: 400 } }

    Rectangle {
        anchors.fill: parent
        color: Theme.homeBase
    }

    Item {
        objectName: "glowArea"
        anchors.fill: parent
        clip: true

        Repeater {
            objectName: "glows"
            // anchor, size factor, drift, phase, period (s), colour before the tint
            model: [
                { ax: 0, ay: 0, size: 0.30, dx: 300, dy: 200, phase: 0, period: 12, colour: Theme.glow1 },
                { ax: 1, ay: 0, size: 0.36, dx: 280, dy: 260, phase: 1.2, period: 14, colour: Theme.glow2 },
                { ax: 0, ay: 1, size: 0.28, dx: 320, dy: 220, phase: 2.1, period: 13, colour: Theme.glow3 },
                { ax: 1, ay: 1, size: 0.34, dx: 300, dy: 300, phase: 3.4, period: 15, colour: Theme.glow4 },
                { ax: 0.5, ay: 0.5, size: 0.26, dx: 320, dy: 200, phase: 0.7, period: 16, colour: Theme.glow5 },
            ]
            GlowBlob {
                required property var modelData
                required property int index
                objectName: "glow" + (index + 1)
                area_width: root.width
                area_height: root.height
                anchor_x: modelData.ax
                anchor_y: modelData.ay
                base_size: Math.min(root.width, root.height) * modelData.size
                drift_x: modelData.dx
                drift_y: modelData.dy
                phase: modelData.phase
                period: modelData.period
                energy: root.view ? root.view.glow_energy : 1.0
                colour: root.view ? root.view.glow_tint(modelData.colour) : modelData.colour
            }
        }

        // Darkens towards the corners: clear to 30 % of the way, then deepening.
        Shape {
            objectName: "vignette"
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                strokeWidth: 0
                fillGradient: RadialGradient {
                    centerX: root.width / 2
                    centerY: root.height / 2
                    centerRadius: Math.hypot(root.width, root.height) / 2
                    focalX: centerX
                    focalY: centerY
                    GradientStop { position: 0.3; color: "#00000000" }
                    GradientStop { position: 1.0; color: Theme.vignetteEdge }
                }
                startX: 0; startY: 0
                PathLine { x: root.width; y: 0 }
                PathLine { x: root.width; y: root.height }
                PathLine { x: 0; y: root.height }
                PathLine { x: 0; y: 0 }
            }
        }
    }
}
