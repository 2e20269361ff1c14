import QtQuick
import Talvor

// The read-out at the right end of the home screen's top bar: a pill whose
// fill grades the shown frame rate. Its texts sit in a row 10 px in from each
// end and 4 px apart, centred when the pill is wider. A click anywhere on it
// reports itself; the home view decides what it does.
Item {
    id: root
    signal clicked()

    readonly property int shown_fps: AppState.fps_source === 1 ? AppState.camera_fps : AppState.sim_fps
    readonly property color status_color: !AppState.sim_connected || AppState.tracking_paused ? Theme.statusGrey
                                          : shown_fps < 20 ? Theme.statusRed
                                          : shown_fps < 30 ? Theme.statusAmber : Theme.statusGreen
    // The sum of the visible texts' widths and the gaps between them.
    readonly property real content_width: {
        let sum = 0
        let shown = 0
        for (const item of _items) {
            if (item.item) {
                sum += item.natural_width
                ++shown
            }
        }
        return sum + Math.max(0, shown - 1) * 4
    }

    // Exactly one of the four groups is shown; a lost link wins over pausing.
    readonly property bool _disconnected: !AppState.sim_connected
    readonly property bool _paused: AppState.sim_connected && AppState.tracking_paused
    readonly property bool _pair: AppState.sim_connected && !AppState.tracking_paused && AppState.fps_source === 2
    readonly property bool _single: AppState.sim_connected && !AppState.tracking_paused && AppState.fps_source !== 2
    readonly property var _items: [warningMark, pausedLabel, simFpsValue, simFpsTag, fpsSeparator,
                                   cameraFpsValue, cameraFpsTag, fpsValue, fpsTag]

    implicitWidth: 20 + content_width
    implicitHeight: 32

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 16
        color: root.status_color
    }

    // Left to right in item order; absent texts take no room.
    Item {
        id: row
        objectName: "row"
        x: (root.width - root.content_width) / 2
        width: root.content_width
        height: 32

        StatusLineItem {
            id: warningMark
            objectName: "WarningMark"
            shown: root._disconnected
            text: "⚠"
            family: ""
            colour: Theme.destructive
        }
        StatusLineItem {
            id: pausedLabel
            objectName: "PausedLabel"
            x: root._after(warningMark)
            shown: root._paused
            text: "Paused"
            weight: Font.DemiBold
        }
        StatusLineItem {
            id: simFpsValue
            objectName: "SimFpsValue"
            x: root._after(pausedLabel)
            shown: root._pair
            text: String(AppState.sim_fps)
            weight: Font.DemiBold
        }
        StatusLineItem {
            id: simFpsTag
            objectName: "SimFpsTag"
            x: root._after(simFpsValue)
            shown: root._pair
            text: "SIM"
            pixel_size: 8
        }
        StatusLineItem {
            id: fpsSeparator
            objectName: "FpsSeparator"
            x: root._after(simFpsTag)
            shown: root._pair
            text: "·"
            pixel_size: 12
        }
        StatusLineItem {
            id: cameraFpsValue
            objectName: "CameraFpsValue"
            x: root._after(fpsSeparator)
            shown: root._pair
            text: String(AppState.camera_fps)
            weight: Font.DemiBold
        }
        StatusLineItem {
            id: cameraFpsTag
            objectName: "CameraFpsTag"
            x: root._after(cameraFpsValue)
            shown: root._pair
            text: "CAM"
            pixel_size: 8
        }
        StatusLineItem {
            id: fpsValue
            objectName: "FpsValue"
            x: root._after(cameraFpsTag)
            shown: root._single
            text: String(root.shown_fps)
            weight: Font.DemiBold
        }
        StatusLineItem {
            id: fpsTag
            objectName: "FpsTag"
            x: root._after(fpsValue)
            shown: root._single
            text: "FPS"
            pixel_size: 8
        }
    }

    MouseArea {
        objectName: "StatusTouchArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    // Where the text after `previous` starts: 4 px past it when it is shown.
    function _after(previous) {
        return previous.item ? previous.x + previous.natural_width + 4 : previous.x
    }
}
