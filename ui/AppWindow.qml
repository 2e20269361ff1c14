import QtQuick
import QtQuick.Controls
import Talvor

// The main window: the drawn menu bar, then the content area with the home
// view, the two sheets, the backdrop, the overlays and the key handler, bottom
// to top. The window is created hidden; app_window_run shows it.
ApplicationWindow {
    id: root
    objectName: "appWindow"
    title: "Talvor"
    width: 1180
    height: 820
    minimumWidth: 760
    minimumHeight: 560
    visible: false
    color: Theme.windowBackground

    readonly property string default_font_family: "Inter"

    // Sizes handed down to the hosted screens.
    readonly property real content_height: contentArea.height
    readonly property real sheet_width: Math.min(width - 40, 340)
    readonly property real tile_width: (sheet_width - 36 - 10) / 2
    readonly property real key_width: (sheet_width - 36 - 20) / 3
    readonly property real settings_column_width: Math.min(width - 220, 760)
    // The control bar takes 52 at the foot of the Head Tracking page.
    readonly property real page_area_height: AppState.settings_page === 0 ? content_height - 52
                                                                         : content_height
    readonly property bool cameras_shown: AppState.cameras_open && !AppState.xcamera_detected

    // Done, the backdrop and Escape close the cameras sheet this way.
    function cameras_sheet_close() { camerasSheetContent.close() }

    // Drawn only while the program runs as on Windows.
    menuBar: WindowMenu {
        id: windowMenuBar
        objectName: "windowMenuBar"
        visible: AppState.platform_windows
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        anchors.fill: parent

        HomeView {
            objectName: "homeView"
            width: root.width
            height: root.content_height
        }

        Rectangle {
            id: settingsSheet
            objectName: "settingsSheet"
            // 1 open, 0 closed. The slide moves this, not x, so that a resize
            // keeps the sheet at its place instead of animating it there.
            property real slide: AppState.settings_open ? 1 : 0
            width: root.width
            height: root.content_height
            x: -width * (1 - slide)
            color: Theme.sheetBackground
            clip: true
            SettingsSheet {
                objectName: "settingsSheetContent"
                anchors.fill: parent
                column_width: root.settings_column_width
                page_area_height: root.page_area_height
            }
            // Changes made before the window shows take effect at once.
            Behavior on slide {
                enabled: root.visible
                NumberAnimation {
                    duration: Theme.sheetSlideMs
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.sheetSlideCurve
                }
            }
        }

        Rectangle {
            id: backdrop
            objectName: "backdrop"
            width: root.width
            height: root.content_height
            color: Theme.backdrop
            opacity: root.cameras_shown ? 0.35 : 0
            Behavior on opacity {
                enabled: root.visible
                NumberAnimation { duration: Theme.backdropFadeMs }
            }
            MouseArea {
                objectName: "backdropTouch"
                anchors.fill: parent
                enabled: root.cameras_shown
                onClicked: root.cameras_sheet_close()
            }
        }

        Item {
            id: camerasSheet
            objectName: "camerasSheet"
            property real slide: root.cameras_shown ? 1 : 0
            width: root.sheet_width
            height: root.content_height
            x: root.width - width * slide
            // The sheet clips its drawer itself; its shadow falls outside.
            CamerasSheet {
                id: camerasSheetContent
                objectName: "camerasSheetContent"
                anchors.fill: parent
                shadow_visible: camerasSheet.slide > 0
            }
            Behavior on slide {
                enabled: root.visible
                NumberAnimation {
                    duration: Theme.sheetSlideMs
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.sheetSlideCurve
                }
            }
        }

        // Overlays: each exists only while its flag is set; later ones lie above.
        Loader {
            objectName: "appMenuLoader"
            active: AppState.menu_open
            width: root.width
            height: root.content_height
            sourceComponent: Component { AppMenu {} }
        }
        Loader {
            objectName: "helpSheetLoader"
            active: AppState.help_visible
            width: root.width
            height: root.content_height
            sourceComponent: Component { HelpSheet {} }
        }
        Loader {
            objectName: "xcameraNoticeLoader"
            active: AppState.xcamera_hint_visible
            width: root.width
            height: root.content_height
            sourceComponent: Component { XCameraNotice {} }
        }
        Loader {
            objectName: "cameraPickerSheetLoader"
            active: AppState.camera_picker_visible
            width: root.width
            height: root.content_height
            sourceComponent: Component { CameraPickerSheet {} }
        }
        Loader {
            objectName: "updateSheetLoader"
            active: AppState.update_sheet_visible
            width: root.width
            height: root.content_height
            sourceComponent: Component { UpdateSheet {} }
        }

        // Takes the window's keys once a press over the content area gave it
        // the focus; above everything, draws nothing.
        WindowKeyHandler {
            id: keyHandler
            objectName: "keyHandler"
            width: root.width
            height: root.content_height
        }
    }
}
