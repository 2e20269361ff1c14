pragma Singleton
import QtQuick

// The palette, in QML's #AARRGGBB form.
QtObject {
    readonly property color windowBackground: "#FF1C1C1E"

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
    readonly property color tabSelected: "#1AFFFFFF"
    readonly property color tabHovered: "#0DFFFFFF"

    // Modal notices.
    readonly property color noticeBackdrop: "#99000000"
    readonly property color cardShadow: "#CC000000"
    readonly property color cardBorder: "#1FFFFFFF"
}
