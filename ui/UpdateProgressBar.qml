import QtQuick
import Talvor

// The download's progress: a 6 px track as wide as it is given, filled from
// the left by the downloaded fraction. The fraction is shown as it comes,
// neither clamped nor animated.
Rectangle {
    id: track
    readonly property real fillWidth: width * AppState.update_progress

    implicitHeight: 6
    radius: 3
    color: Theme.updateTrack

    Rectangle {
        objectName: "fill"
        width: track.fillWidth
        height: 6
        radius: 3
        color: Theme.updateAccent
    }
}
