import QtQuick
import QtQuick.Layouts
import Talvor

// The settings sheet's Camera page: the cameras found, each with a look
// through it and a button making it the tracking camera, "Refresh list", the
// privacy settings, and the capture resolution. Everything shown is AppState;
// a choice writes its setting, then fires settings_changed. Cells shown under
// a condition are Loaders, hidden while inactive so that they take no spacing.
//
// The page takes the width its host gives it, up to 760 at the left.
Item {
    id: root

    readonly property real page_width: Math.min(width, 760)
    readonly property real content_width: page_width - 40
    // The narrowest the column can be without squeezing a row. A row wider
    // than the page reaches past the card's edge; the page then scrolls
    // sideways as far as that row's end and a margin. Each card row stands
    // 14 inside.
    readonly property real column_minimum_width: {
        const widths = [refreshButton.implicitWidth + 8, resolutionRow.Layout.minimumWidth]
        for (let i = 0; i < cameraRows.count; ++i) {
            const row = cameraRows.itemAt(i)
            if (row)
                widths.push(row.minimum_width)
        }
        if (privacyButtonLoader.item)
            widths.push(40)
        return Math.max(...widths) + 28
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.minimumWidth: 0
    Layout.minimumHeight: 0
    Layout.preferredWidth: column.implicitWidth
    Layout.preferredHeight: column.implicitHeight
    Layout.maximumWidth: Infinity
    Layout.maximumHeight: Infinity
    Layout.fillWidth: true
    Layout.fillHeight: true

    Flickable {
        id: scrollView
        objectName: "scrollView"
        width: root.page_width
        height: root.height
        contentWidth: Math.max(root.page_width, root.column_minimum_width + 40)
        contentHeight: column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            objectName: "contentColumn"
            x: 20
            y: 12
            width: root.content_width
            spacing: 22

            ColumnLayout {
                objectName: "TrackingCameraSection"
                spacing: 6
                Layout.fillWidth: true

                SectionHeader { objectName: "TrackingCameraHeader"; text: "TRACKING CAMERA" }
                SectionCard {
                    objectName: "cameraCard"
                    Loader {
                        objectName: "NoCameraMessageLoader"
                        active: AppState.camera_names.count === 0
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: Component {
                            Text {
                                objectName: "NoCameraMessage"
                                text: "No camera found. Check that Talvor may use the camera in your system's privacy settings."
                                textFormat: Text.PlainText
                                color: Theme.warning
                                font.pixelSize: 13
                                wrapMode: Text.WordWrap
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                    Loader {
                        id: privacyButtonLoader
                        objectName: "CameraPagePrivacyButtonLoader"
                        // Linux has no camera privacy page to open.
                        active: AppState.platform_windows && !AppState.platform_linux
                        visible: active
                        Layout.fillWidth: true
                        Layout.minimumWidth: 40
                        Layout.preferredHeight: 32
                        Layout.maximumHeight: 32
                        sourceComponent: Component {
                            ActionButton {
                                objectName: "CameraPagePrivacyButton"
                                text: "Camera privacy settings"
                                onClicked: AppState.open_camera_privacy_settings()
                            }
                        }
                    }
                    Repeater {
                        id: cameraRows
                        objectName: "cameraRows"
                        model: AppState.camera_names
                        delegate: CameraRow {
                            objectName: "CameraRow" + model.index
                            name: model.text
                            index: model.index
                            Layout.fillWidth: true
                        }
                    }
                    RowLayout {
                        objectName: "refreshRow"
                        spacing: 8
                        Layout.fillWidth: true
                        ActionButton {
                            id: refreshButton
                            objectName: "refreshButton"
                            text: "Refresh list"
                            onClicked: AppState.refresh_cameras()
                        }
                        Item {
                            objectName: "refreshFiller"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                        }
                    }
                }
                SectionHint {
                    objectName: "CameraPageHint"
                    text: "The camera Talvor follows your head with. Pick the one facing you; refresh after plugging one in."
                }
            }

            ColumnLayout {
                objectName: "CaptureSection"
                spacing: 6
                Layout.fillWidth: true

                SectionHeader { objectName: "CaptureHeader"; text: "CAPTURE" }
                SectionCard {
                    objectName: "captureCard"
                    ChoiceRow {
                        id: resolutionRow
                        objectName: "resolutionRow"
                        label: "Resolution"
                        choices: ["720p", "480p"]
                        value: AppState.camera_resolution
                        onChosen: (k) => {
                            AppState.camera_resolution = k
                            AppState.settings_changed()
                        }
                    }
                }
                SectionHint {
                    objectName: "CaptureHint"
                    text: "Tracking works best with the face well lit from the front, the camera at eye level, and nothing covering the eyes. 720p gives the tracker the most to work with; 480p is lighter on the CPU and on slow USB ports. Changing it reopens the camera."
                }
            }
        }
    }
}
