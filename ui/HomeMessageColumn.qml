import QtQuick
import Talvor

// The home screen's column of messages under the top bar, in a fixed order;
// each text sets its own x and width.
Item {
    id: root

    readonly property bool _cameraTrouble: AppState.camera_waiting && !AppState.tracking_paused
                                           && (AppState.tracking_readying || AppState.tracking_running)

    HomeMessageCell {
        id: aircraftName
        objectName: "AircraftName"
        active: AppState.sim_connected
        sourceComponent: Text {
            width: root.width
            text: AppState.aircraft_name
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 17
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
        }
    }

    HomeMessageCell {
        id: xplaneBanner
        objectName: "XPlaneBanner"
        after: aircraftName
        active: !AppState.sim_connected
        sourceComponent: Text {
            width: root.width
            text: "X-Plane not detected"
            color: Theme.textSecondary
            font.pixelSize: 14
            font.italic: true
            horizontalAlignment: Text.AlignHCenter
        }
    }

    HomeMessageCell {
        id: noAnswer
        objectName: "XPlaneNoAnswerText"
        after: xplaneBanner
        active: !AppState.sim_connected
        sourceComponent: HomeMessageText {
            view_width: root.width
            // The port is the user's own text.
            textFormat: Text.PlainText
            text: AppState.connection_mode === 1
                  ? "X-Plane did not answer over UDP. Make sure X-Plane is running and has finished loading, or try Auto mode."
                  : AppState.connection_mode === 2
                  ? "X-Plane did not answer on its Web API (port " + AppState.xplane_port
                    + "). Make sure X-Plane 12.1.4 or later is running and has finished loading, or try Auto mode."
                  : "X-Plane did not answer over the Web API or UDP. Make sure X-Plane is running and has finished loading."
        }
    }

    HomeMessageCell {
        id: connectionLink
        objectName: "OpenConnectionSettingsLink"
        after: noAnswer
        active: !AppState.sim_connected
        sourceComponent: Text {
            width: root.width
            text: "Open Connection settings"
            color: Theme.accent
            font.pixelSize: 14
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter

            // The whole row opens the sheet on its Connection page.
            MouseArea {
                objectName: "touch"
                anchors.fill: parent
                onClicked: {
                    AppState.settings_page = 3
                    AppState.settings_open = true
                }
            }
        }
    }

    HomeMessageCell {
        id: noPicture
        objectName: "CameraNoPictureText"
        after: connectionLink
        active: root._cameraTrouble
        sourceComponent: HomeMessageText {
            view_width: root.width
            text: AppState.platform_linux
                  ? "The camera is on, but no picture is coming from it. Close other apps that may be using it and make sure your user may open the /dev/video devices (usually as a member of the video group)."
                  : AppState.platform_windows
                  ? "The camera is on, but no picture is coming from it. Close other apps that may be using it (Discord, Teams, OBS) and make sure Windows allows camera access."
                  : "The camera is on, but no picture is coming from it. Close other apps that may be using it and check the camera permission in System Settings."
        }
    }

    HomeMessageCell {
        id: noFace
        objectName: "NoFaceText"
        after: noPicture
        active: !AppState.camera_waiting && AppState.no_face && AppState.camera_fps > 0 && AppState.tracking_readying
        sourceComponent: HomeMessageText {
            view_width: root.width
            text: "The camera works, but no face is found. Face the camera and check the lighting."
        }
    }

    HomeMessageCell {
        id: fpsLine
        objectName: "CameraFpsLine"
        after: noFace
        active: (AppState.camera_waiting || AppState.tracking_readying) && AppState.camera_status_text !== ""
                && (AppState.tracking_readying || AppState.tracking_running) && !AppState.tracking_paused
        sourceComponent: Text {
            width: root.width
            // The status carries the camera's name.
            textFormat: Text.PlainText
            text: AppState.camera_status_text
                  + (AppState.tracking_readying
                     ? "  ·  " + AppState.camera_fps + " fps" + (AppState.no_face ? "  ·  no face" : "")
                     : "")
            color: Theme.warning
            font.family: "Menlo"
            font.pixelSize: 11
            horizontalAlignment: Text.AlignHCenter
        }
    }

    HomeMessageCell {
        id: errorPanel
        objectName: "CameraErrorPanel"
        after: fpsLine
        active: root._cameraTrouble
        sourceComponent: CameraErrorPanel { width: root.width }
    }

    HomeMessageCell {
        objectName: "TrackingWarning"
        after: errorPanel
        active: AppState.tracking_face_lost && AppState.tracking_running && !AppState.tracking_paused
                && !AppState.tracking_readying
        sourceComponent: TrackingWarning { width: root.width }
    }
}
