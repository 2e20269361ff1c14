pragma Singleton
import QtQuick

// The palette, in QML's #AARRGGBB form, and the window's motion.
QtObject {
    readonly property color windowBackground: "#FF000000"
    readonly property color sheetBackground: "#FF000000"
    readonly property color backdrop: "#FF000000"

    // Both sheets slide over 260 ms on cubic-bezier(0.32, 0.72, 0, 1).
    readonly property int sheetSlideMs: 260
    readonly property var sheetSlideCurve: [0.32, 0.72, 0, 1, 1, 1]
    readonly property int backdropFadeMs: 220

    // Shared controls.
    readonly property color accent: "#FFEE6600"
    readonly property color surface: "#FF2C2C2E"
    readonly property color surfaceRaised: "#FF3A3A3C"
    readonly property color textPrimary: "#FFFFFFFF"
    readonly property color textSecondary: "#99EBEBF5"
    readonly property color textDimmed: "#4DEBEBF5"
    readonly property color destructive: "#FFFF453A"
    readonly property color switchTrackOff: "#FF39393D"
    readonly property color switchKnob: "#FFFFFFFF"
    readonly property color switchKnobShadow: "#4D000000"
    readonly property color sliderTrack: "#33FFFFFF"
    readonly property color sliderHandle: "#FFFFFFFF"
    readonly property color sliderHandleShadow: "#66000000"
    readonly property color card: "#FF1C1C1E"
    readonly property color warning: "#FFFFD60A"
    readonly property color tabSelected: "#1AFFFFFF"
    readonly property color tabHovered: "#0DFFFFFF"

    // Modal notices.
    readonly property color noticeBackdrop: "#99000000"
    readonly property color cardShadow: "#CC000000"
    readonly property color cardBorder: "#1FFFFFFF"

    // Update sheet.
    readonly property color updatePanel: "#FF000000"
    readonly property color updateAccent: "#FFEE8800"
    readonly property color updateAccentEnd: "#FFCC7000"
    readonly property color updateProblem: "#FFFF8A80"
    readonly property color updateTrack: "#26FFFFFF"
    readonly property color updateButton: "#1AFFFFFF"

    // The application menu.
    readonly property color menuPanel: "#EE2C2C2E"
    readonly property color menuShadow: "#A0000000"
    readonly property color menuRowHovered: "#1AFFFFFF"
    readonly property color divider: "#FF38383A"
}
