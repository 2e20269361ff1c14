import QtQuick

// The settings pages' horizontal slider: a 4 px track, an accent fill up to the
// value and a round 22 px handle. A press sets the value from the pointer and
// every move while pressed sets it again (also outside the slider). Users link
// `value` with a Binding and write the setting in their `changed` handler.
// Values are single precision, like the settings they mirror.
Item {
    id: root
    property real minimum: 0
    property real maximum: 1
    property real step: 0
    property real value: 0
    signal changed(real v)

    // Where the value sits in the range, 0..1; a value outside the range is
    // drawn at the nearest end.
    readonly property real fraction: maximum > minimum
                                     ? (Math.min(Math.max(value, minimum), maximum) - minimum) / (maximum - minimum)
                                     : 0

    implicitHeight: 30

    // The value for a pointer at x, or NaN when the pointer cannot set one: an
    // empty range, or a slider no wider than its handle (whose run is then empty).
    function valueAt(x) {
        const lo = Math.fround(minimum)
        const hi = Math.fround(maximum)
        const st = Math.fround(step)
        if (!(hi > lo) || !(width > 22))
            return NaN
        const f = Math.min(Math.max((x - 11) / (width - 22), 0), 1)
        let v = lo + f * (hi - lo)
        if (st > 0) {
            const n = (v - lo) / st
            v = lo + Math.sign(n) * Math.floor(Math.abs(n) + 0.5) * st
        }
        return Math.fround(v)
    }

    function _setFromPointer(x) {
        const v = valueAt(x)
        if (isNaN(v))
            return
        value = v
        changed(v)
    }

    Rectangle {
        objectName: "track"
        x: 0
        y: 12
        width: root.width
        height: 4
        radius: 2
        color: Theme.sliderTrack

        Rectangle {
            objectName: "fill"
            width: root.width * root.fraction
            height: 4
            radius: 2
            color: Theme.accent
        }
    }

    RoundedShadow {
        x: handle.x
        y: handle.y
        width: 22
        height: 22
        radius: 11
        color: Theme.sliderHandleShadow
        blur: 4
        offsetY: 1
    }

    Rectangle {
        id: handle
        objectName: "handle"
        x: root.fraction * (root.width - 22)
        y: 3
        width: 22
        height: 22
        radius: 11
        color: Theme.sliderHandle
    }

    MouseArea {
        objectName: "touch"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        // Keep the pointer for the whole drag, also inside a scrolling page.
        preventStealing: true
        onPressed: (mouse) => root._setFromPointer(mouse.x)
        onPositionChanged: (mouse) => root._setFromPointer(mouse.x)
    }
}
