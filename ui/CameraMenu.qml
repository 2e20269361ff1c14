import QtQuick
import Talvor

// The webcam switcher in the home view's bottom-right corner: a pill button
// with the current camera's name and, while open, the list of cameras above
// it. The menu covers the whole view but takes no input of its own.
Item {
    id: root
    // The HomeView that holds camera_menu_open and current_camera_label.
    property Item view

    readonly property int camera_count: AppState.camera_names.count
    readonly property real button_width: Math.min(width - 40, 260)
    readonly property real list_height: 34 * camera_count + 12

    Loader {
        objectName: "CameraMenuList"
        active: root.view.camera_menu_open
        width: root.width
        height: root.height
        sourceComponent: CameraMenuList { view: root.view }
    }

    Rectangle {
        objectName: "CameraMenuPanel"
        visible: root.view.camera_menu_open
        x: root.width - 280
        y: root.height - 64 - root.list_height
        width: 260
        height: root.list_height
        radius: 12
        color: Theme.cameraList
        border.width: 1
        border.color: Theme.cameraMenuBorder

        Repeater {
            model: AppState.camera_names
            delegate: CameraMenuRow {
                required property int index
                required property string modelData
                objectName: "CameraMenuRow" + index
                x: 6
                y: 6 + 34 * index
                name: modelData
                selected: modelData === root.view.current_camera_label
                onClicked: {
                    AppState.camera_name = modelData
                    AppState.settings_changed()
                    root.view.camera_menu_open = false
                }
            }
        }
    }

    Rectangle {
        objectName: "CameraMenuButton"
        x: root.width - root.button_width - 20
        y: root.height - 56
        width: root.button_width
        height: 36
        radius: 18
        color: Theme.cameraButton
        border.width: 1
        border.color: Theme.cameraMenuBorder

        TintedIcon {
            objectName: "icon"
            x: 14
            y: 10
            width: 16
            height: 16
            source: Qt.resolvedUrl("icons/camera.svg")
            color: Theme.textSecondary
        }

        Text {
            objectName: "label"
            x: 38
            width: parent.width - 52
            height: 36
            text: root.view.current_camera_label
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 13
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        MouseArea {
            objectName: "touch"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.view.camera_menu_open = !root.view.camera_menu_open
        }
    }
}
