import QtQuick
import Talvor

// The read-out at the right end of the home screen's top bar: a pill whose
// fill grades the shown frame rate. Its texts sit in a row 10 px in from each
// end and 4 px apart. A click anywhere on it reports itself; the home view
// decides what it does.
Item {
    id: root
    signal clicked()

    readonly property int shown_fps: AppState.fps_source === 1 ? AppState.camera_fps : AppState.sim_fps
    readonly property color status_color: !AppState.sim_connected || AppState.tracking_paused ? Theme.statusGrey
                                          : shown_fps < 20 ? Theme.statusRed
                                          : shown_fps < 30 ? Theme.statusAmber : Theme.statusGreen
    // The sum of the visible texts' widths and the gaps between them.
    readonly property real content_width: 0

    implicitWidth: 20 + content_width
    implicitHeight: 32

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 16
        color: root.status_color
    }

    MouseArea {
        objectName: "StatusTouchArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
