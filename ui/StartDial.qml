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

    // Input state, in the dial's own coordinates.
    property bool dial_dragging: false
    property real press_x: 0
    property real press_y: 0
    property real drag_start_value: 0
    property real wheel_accumulator: 0

    // Ends the number display 900 ms after the last drag ends or after the
    // first wheel step of a burst: later steps leave it running.
    Timer {
        id: adjustTimer
        objectName: "dial_adjust_timer"
        interval: 900
        repeat: true
        running: root.view.dial_adjusting && !root.dial_dragging
        onTriggered: root.view.dial_adjusting = false
    }

    // One scroll event: at most one step, what exceeds 24 is dropped.
    function scroll(d) {
        wheel_accumulator += d
        if (wheel_accumulator >= 24) {
            wheel_accumulator = 0
            send(snap(view.dial_value + 0.05))
        }
        if (wheel_accumulator <= -24) {
            wheel_accumulator = 0
            send(snap(view.dial_value - 0.05))
        }
    }
    function send(v) {
        view.dial_adjusting = true
        view.dial_intervention_changed(v)
    }

    // x clamped to 0.4 .. 2.0, the upper bound first, so that NaN gives 2.0.
    function clamp_value(x) {
        const upper = x > 2.0 || x !== x ? 2.0 : x
        return upper < 0.4 ? 0.4 : upper
    }
    // The nearest value of the grid 0.40, 0.45 .. 2.00, as single precision.
    function snap(x) {
        const k = (clamp_value(x) - 0.4) / 0.05
        const rounded = Math.sign(k) * Math.floor(Math.abs(k) + 0.5)
        return Math.fround(rounded * 0.05 + 0.4)
    }
    // 24 px for words of six characters or more, else 30.
    function dial_label_size(text) {
        return Array.from(text).length >= 6 ? 24 : 30
    }
    // How far v lies from 1.00, as an arc of radius 66 in a 140 box that
    // always touches 12 o'clock; "" at 1.00, where it has no length.
    function value_arc_path(v) {
        const theta = ((clamp_value(v) - 0.4) / 1.6 - 0.375) * 270
        if (Math.abs(theta) < 1e-9)
            return ""
        const a = Math.min(theta, 0) * 0.017453292519943295
        const b = Math.max(theta, 0) * 0.017453292519943295
        return arc(66, a, b, Math.abs(theta) > 180)
    }
    // The countdown's ring of radius 67, filling clockwise from 12 o'clock
    // and stopping 0.36 degrees short of closing; "" before it has begun.
    function countdown_arc_path(p) {
        if (!(p > 0))
            return ""
        return arc(67, 0, Math.min(p, 0.999) * 360 * 0.017453292519943295, p > 0.5)
    }
    function arc(r, a, b, large) {
        return "M " + (70 + r * Math.sin(a)) + " " + (70 - r * Math.cos(a))
            + " A " + r + " " + r + " 0 " + (large ? 1 : 0) + " 1 "
            + (70 + r * Math.sin(b)) + " " + (70 - r * Math.cos(b))
    }

    // A white stroke along an SVG path in a 140 x 140 box, through a layer;
    // draws nothing for an empty path.
    component Arc: Item {
        id: arcItem
        property string path
        property real stroke
        layer.enabled: true
        layer.samples: 4
        Shape {
            objectName: "shape"
            anchors.fill: parent
            visible: arcItem.path !== ""
            ShapePath {
                objectName: "stroke"
                strokeColor: Theme.dialReadout
                strokeWidth: arcItem.stroke
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                joinStyle: ShapePath.MiterJoin
                miterLimit: 4
                PathSvg { path: arcItem.path }
            }
        }
    }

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

    // The readouts: one of three pictures at a time. Readying: the countdown
    // digit and ring; otherwise the value arc with the state word, or, while
    // the value is being adjusted, the number and the mode word.
    Loader {
        objectName: "DialLabel"
        active: !AppState.tracking_readying && !root.view.dial_adjusting
        y: root.pressed ? 0.5 : 0
        width: 180
        height: 180
        sourceComponent: Text {
            text: root.view.dial_state_text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "SF Pro Rounded"
            font.pixelSize: root.dial_label_size(text)
            font.weight: Font.Bold
            font.letterSpacing: 0.5
            color: Theme.dialReadout
        }
    }
    Loader {
        objectName: "CountdownDigit"
        active: AppState.tracking_readying
        width: 180
        height: 180
        sourceComponent: Text {
            text: AppState.countdown_text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "SF Pro Rounded"
            font.pixelSize: 36
            font.weight: Font.Bold
            color: Theme.dialReadout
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

    Loader {
        objectName: "ValueArc"
        active: !AppState.tracking_readying
        x: 20
        y: 20
        width: 140
        height: 140
        sourceComponent: Arc {
            opacity: 0.85
            path: root.value_arc_path(root.view.dial_value)
            stroke: 4
        }
    }
    Loader {
        objectName: "DialValue"
        active: !AppState.tracking_readying && root.view.dial_adjusting
        width: 180
        height: 180
        sourceComponent: Text {
            // Unclamped, with "." in any locale.
            text: Number(root.view.dial_value).toFixed(2)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 38
            font.weight: Font.Black
            color: Theme.dialReadout
        }
    }
    Loader {
        objectName: "DialCaption"
        active: !AppState.tracking_readying && root.view.dial_adjusting
        y: 118
        width: 180
        sourceComponent: Text {
            text: root.view.dial_mode_text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 1
            color: Theme.dialCaption
        }
    }
    Loader {
        objectName: "CountdownArc"
        active: AppState.tracking_readying
        x: 20
        y: 20
        width: 140
        height: 140
        sourceComponent: Arc {
            opacity: 0.9
            path: root.countdown_arc_path(AppState.countdown_progress)
            stroke: 6
        }
    }

    // A click starts, pauses or resumes; a drag (more than 4 px on either
    // axis) or the wheel sets the value.
    MouseArea {
        id: touch
        objectName: "DialTouchArea"
        anchors.fill: parent
        enabled: AppState.sim_connected
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor

        // A disabled MouseArea still sees the rest of a press it took while
        // enabled: ignore it.
        onPressed: (mouse) => {
            if (!enabled)
                return
            root.press_x = mouse.x
            root.press_y = mouse.y
            root.drag_start_value = root.view.dial_value
            root.dial_dragging = false
        }
        onPositionChanged: (mouse) => {
            if (!pressed || !enabled)
                return
            const dx = mouse.x - root.press_x
            const dy = mouse.y - root.press_y
            if (!root.dial_dragging && (Math.abs(dx) > 4 || Math.abs(dy) > 4))
                root.dial_dragging = true
            if (root.dial_dragging)
                root.send(root.snap(Math.fround(root.drag_start_value + (dx - dy) * 0.005)))
        }
        onReleased: {
            if (enabled && !root.dial_dragging)
                root.view.dial_clicked()
            root.dial_dragging = false
        }
        // A press cut short (the link dropped and the area turned disabled,
        // or the grab was taken) is no click, and must not keep the number up.
        onCanceled: root.dial_dragging = false
        onEnabledChanged: {
            if (!enabled)
                root.dial_dragging = false
        }
        onWheel: (wheel) => {
            // Pixels where the device gives them, else a 120 notch is 24.
            root.scroll(wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 5)
            wheel.accepted = true
        }
    }
}
