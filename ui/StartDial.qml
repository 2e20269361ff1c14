import QtQuick
import QtQuick.Shapes
import Talvor

// The START dial's body: a glassy disc with a ring, and a coloured face that
// glows and sinks slightly while pressed. The readouts sit on the face; the
// touch area on top takes the pointer while X-Plane is connected.
Item {
    id: root
    // The HomeView: the dial's colours.
    property Item view

    readonly property bool pressed: touch.pressed

    width: 180
    height: 180
    opacity: AppState.sim_connected ? 1.0 : 0.4

    RoundedShadow {
        objectName: "shadow"
        anchors.fill: parent
        radius: 90
        color: Theme.dialShadow
        blur: 14
        offsetY: 10
    }

    // The outer disc: bright towards the middle, its 2 px rim inside the edge.
    Shape {
        objectName: "disc"
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Theme.dialDiscBorder
            strokeWidth: 2
            fillGradient: RadialGradient {
                centerX: 90; centerY: 90
                centerRadius: 90 * Math.SQRT2
                focalX: 90; focalY: 90
                GradientStop { position: 0.1; color: Theme.dialDiscInner }
                GradientStop { position: 0.7; color: Theme.dialDiscOuter }
            }
            PathAngleArc { centerX: 90; centerY: 90; radiusX: 89; radiusY: 89; startAngle: 0; sweepAngle: 360 }
        }
    }

    Item {
        opacity: 0.9
        anchors.fill: parent
        Rectangle {
            objectName: "ring"
            x: 8
            y: 8
            width: 164
            height: 164
            radius: 82
            color: "transparent"
            border.width: 8
            border.color: Theme.dialRing
        }
    }

    Item {
        id: faceLayer
        objectName: "faceLayer"
        x: 18
        y: 18
        width: 144
        height: 144
        scale: root.pressed ? 0.985 : 1.0

        RoundedShadow {
            objectName: "faceGlow"
            anchors.fill: parent
            radius: 72
            color: root.view ? Qt.rgba(root.view.dial_glow_colour.r, root.view.dial_glow_colour.g,
                                       root.view.dial_glow_colour.b, 0.75) : "transparent"
            blur: AppState.sim_connected ? 18 : 0
        }

        Rectangle {
            objectName: "face"
            anchors.fill: parent
            radius: 72
            border.width: 2
            border.color: Theme.dialFaceBorder
            gradient: Gradient {
                GradientStop { position: 0; color: root.view ? root.view.dial_face_top_colour : "grey" }
                GradientStop { position: 1; color: root.view ? root.view.dial_face_bottom_colour : "grey" }
            }
        }

        // The upper half of an ellipse, fading downwards.
        Shape {
            objectName: "highlight"
            x: 12
            y: 8
            width: 120
            height: 60
            opacity: root.pressed ? 0.25 : 0.55
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: "transparent"
                strokeWidth: 0
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: 0; y2: 60
                    GradientStop { position: 0; color: Theme.dialHighlightTop }
                    GradientStop { position: 1; color: Theme.dialHighlightBottom }
                }
                PathSvg { path: "M 0 60 A 60 58 0 0 1 120 60 Z" }
            }
        }
    }

    Rectangle {
        objectName: "tick"
        x: 89
        y: 4
        width: 2
        height: 8
        radius: 1
        color: Theme.dialTick
    }

    MouseArea {
        id: touch
        objectName: "DialTouchArea"
        anchors.fill: parent
        enabled: AppState.sim_connected
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
