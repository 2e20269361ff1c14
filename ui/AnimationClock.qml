pragma Singleton
import QtQuick

// The one clock of the window's continuous animations, in seconds. Frames
// advance it; frozen, it keeps whatever it was set to, so tests and pictures
// see the animations at a chosen instant.
QtObject {
    id: clock
    property real seconds: 0
    property bool frozen: false

    readonly property FrameAnimation _frames: FrameAnimation {
        running: !clock.frozen
        onTriggered: clock.seconds += frameTime
    }
}
