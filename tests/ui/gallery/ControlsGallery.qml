import QtQuick
import Talvor

// Every shared control in each of its looks, for people to look at:
// tests/ui/gallery/render.sh renders it (and its hovered variants) to PNGs.
// Hover targets are listed in render.sh by their position here.
Rectangle {
    id: root
    width: 980
    height: 640
    color: Theme.windowBackground

    // Set to show the V-Ereduv notice over the gallery.
    property bool notice: false
    readonly property url glyph: "qrc:/Talvor/icons/controller.svg"

    component Caption: Text {
        color: Theme.textSecondary
        font.pixelSize: 12
    }

    // Buttons: x 20..460, y 20..180.
    Caption { x: 20; y: 20; text: "ActionButton: plain, icon, icon + text, primary, primary icon, empty, too narrow" }
    ActionButton { x: 20; y: 44; width: 120; text: "Refresh list" }
    ActionButton { x: 150; y: 44; width: 44; icon: root.glyph }
    ActionButton { x: 204; y: 44; icon: root.glyph; text: "Learn" }
    ActionButton { x: 300; y: 44; width: 90; text: "Done"; primary: true }
    ActionButton { x: 400; y: 44; width: 44; icon: root.glyph; primary: true }
    ActionButton { x: 20; y: 88; width: 60 }
    ActionButton { x: 90; y: 88; width: 50; text: "Register as TrackIR provider" }
    Caption { x: 20; y: 132; text: "as a segmented choice" }
    Row {
        x: 20; y: 150; spacing: 8
        ActionButton { width: 90; text: "Auto"; primary: true }
        ActionButton { width: 90; text: "UDP" }
        ActionButton { width: 90; text: "Web API" }
    }

    // Switches: x 20..360, y 200..290.
    Caption { x: 20; y: 200; text: "ToggleSwitch: off, on" }
    ToggleSwitch { x: 20; y: 220; width: 340; text: "Smooth transitions" }
    ToggleSwitch { x: 20; y: 260; width: 340; text: "Enable auto-pause"; checked: true }

    // Sliders: x 20..360, y 310..470.
    Caption { x: 20; y: 310; text: "SettingSlider: 0, 0.35, 1, 15-300 step 5 at 155, empty range, value past the maximum" }
    SettingSlider { x: 20; y: 330; width: 340; value: 0 }
    SettingSlider { x: 20; y: 360; width: 340; value: 0.35 }
    SettingSlider { x: 20; y: 390; width: 340; value: 1 }
    SettingSlider { x: 20; y: 420; width: 340; minimum: 15; maximum: 300; step: 5; value: 155 }
    SettingSlider { x: 20; y: 450; width: 160; minimum: 5; maximum: 5; value: 5 }
    SettingSlider { x: 200; y: 450; width: 160; minimum: 0; maximum: 10; value: 14 }

    // Sidebar: x 520..740, y 20..260.
    Rectangle {
        x: 520; y: 20; width: 220; height: 240
        color: "#CC1C1C1E"
        Rectangle { x: 219; width: 1; height: parent.height; color: Theme.cardBorder }
        Column {
            x: 14; y: 14; spacing: 4
            HeadTrackingTab {}
            ControllerTab {}
            SidebarTab { width: 192; text: "Selected"; icon: root.glyph; selected: true }
            SidebarTab { width: 192; text: "No icon" }
            SidebarTab { width: 192; text: "Hover me"; icon: root.glyph }
        }
    }

    // Context menu: x 520..690, y 300..460.
    Rectangle {
        x: 520; y: 300; width: 170; height: 148; radius: 10
        color: Theme.surface
        Column {
            x: 6; y: 6
            ContextMenuEntry { width: 158; text: "Assign Button…" }
            ContextMenuEntry { width: 158; text: "Clear Button"; dimmed: true }
            ContextMenuEntry { width: 158; text: "Overwrite" }
            ContextMenuEntry { width: 158; text: "Remove"; text_color: Theme.destructive }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.notice
        sourceComponent: XCameraNotice {}
    }
}
