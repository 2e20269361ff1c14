import QtQuick
import Talvor

// The buttons under a camera that gives no picture: "Refresh camera" and, on
// Windows, "Camera privacy settings", touching, centred as a pair. Linux has
// no such settings page: the refresh button is centred alone.
Item {
    id: root

    readonly property var _cells: {
        const cells = [{ minimum: 40, preferred: Math.max(40, refresh.implicitWidth) }]
        if (privacy.item)
            cells.push({ minimum: 40, preferred: Math.max(40, privacy.item.implicitWidth) })
        return cells
    }
    // Preferred widths while they fit; shrunk toward 40 when the view is narrower.
    readonly property real _preferred: BoxLayout.preferredLength(_cells, 0, 0, 0)
    readonly property var _sizes: BoxLayout.sizes(_cells, Math.min(width, _preferred))
    readonly property real _total: _sizes.reduce((sum, size) => sum + size, 0)

    implicitWidth: _preferred
    implicitHeight: 32

    ActionButton {
        id: refresh
        objectName: "RefreshCameraButton"
        x: Math.max(0, (root.width - root._total) / 2)
        width: root._sizes[0]
        height: 32
        text: "Refresh camera"
        primary: true
        onClicked: AppState.home_refresh_camera()
    }

    Loader {
        id: privacy
        objectName: "HomeCameraPrivacyButton"
        active: AppState.platform_windows && !AppState.platform_linux
        x: refresh.x + refresh.width
        sourceComponent: ActionButton {
            width: root._sizes.length > 1 ? root._sizes[1] : implicitWidth
            height: 32
            text: "Camera privacy settings"
            onClicked: AppState.open_camera_privacy_settings()
        }
    }
}
