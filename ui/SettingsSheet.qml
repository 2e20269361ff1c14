import QtQuick
import QtQuick.Layouts
import Talvor

// The settings sheet's contents: the sidebar with the title, the four page
// tabs and "Done", and beside it a centred column holding the selected page,
// the control bar on the Head Tracking page and the presets panel. The window
// slides it in and out; nothing here is rebuilt by that.
Rectangle {
    id: root
    color: Theme.sheetBackground

    // Given by the window; these defaults serve the sheet on its own.
    property real column_width: Math.min(width - 220, 760)
    property real page_area_height: AppState.settings_page === 0 ? height - 52 : height

    // Clicks, wheel turns and hovers on the sheet stop here, never reaching
    // the home view below.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        objectName: "sidebar"
        width: 220
        height: root.height
        color: Theme.sheetBar

        Rectangle {
            objectName: "sidebarDivider"
            x: 219
            width: 1
            height: parent.height
            color: Theme.sheetEdge
        }

        ColumnLayout {
            objectName: "sidebarLayout"
            anchors.fill: parent
            anchors.margins: 14
            spacing: 4

            Text {
                objectName: "settingsTitle"
                text: "Settings"
                Layout.preferredWidth: 192
                Layout.preferredHeight: 44
                color: Theme.textPrimary
                font.pixelSize: 20
                font.weight: Font.Bold
                verticalAlignment: Text.AlignVCenter
            }
            HeadTrackingTab { objectName: "headTrackingTab" }
            ControllerTab { objectName: "controllerTab" }
            SidebarTab {
                objectName: "cameraTab"
                text: "Camera"
                icon: Qt.resolvedUrl("icons/camera.svg")
                selected: AppState.settings_page === 2
                Layout.preferredWidth: 192
                Layout.preferredHeight: 40
                onClicked: {
                    AppState.settings_page = 2
                    AppState.presets_open = false
                }
            }
            SidebarTab {
                objectName: "connectionTab"
                text: "Connection"
                icon: Qt.resolvedUrl("icons/signal.svg")
                selected: AppState.settings_page === 3
                Layout.preferredWidth: 192
                Layout.preferredHeight: 40
                onClicked: {
                    AppState.settings_page = 3
                    AppState.presets_open = false
                }
            }
            Item {
                objectName: "sidebarSpacer"
                Layout.fillHeight: true
            }
            ActionButton {
                objectName: "doneButton"
                text: "Done"
                primary: true
                Layout.preferredWidth: 192
                Layout.preferredHeight: 32
                onClicked: {
                    AppState.settings_open = false
                    AppState.presets_open = false
                }
            }
        }
    }

    // Never wider than 760, centred in the space right of the sidebar.
    Item {
        id: column
        objectName: "column"
        x: 220 + (root.width - 220 - width) / 2
        width: root.column_width
        height: root.height

        // Exactly one page, built when selected, gone when another is.
        Loader {
            objectName: "pageArea"
            width: column.width
            height: root.page_area_height
            clip: true
            sourceComponent: {
                switch (AppState.settings_page) {
                case 0: return headTrackingPage
                case 1: return controllerPage
                case 2: return cameraPage
                case 3: return connectionPage
                default: return null
                }
            }
        }

        Loader {
            objectName: "controlBarLoader"
            active: AppState.settings_page === 0
            y: root.page_area_height
            width: column.width
            height: 52
            sourceComponent: Component { ControlBar {} }
        }

        Loader {
            objectName: "presetsPanelLoader"
            active: AppState.presets_open && AppState.settings_page === 0
            width: column.width
            height: column.height
            sourceComponent: Component { PresetsPanel {} }
        }
    }

    Component { id: headTrackingPage; HeadTrackingPage {} }
    Component { id: controllerPage; ControllerPage {} }
    Component { id: cameraPage; CameraPage {} }
    Component { id: connectionPage; ConnectionPage {} }
}
