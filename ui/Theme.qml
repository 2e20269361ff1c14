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

    // The two sheets and the control bar.
    readonly property color sheetBar: "#CC1C1C1E"
    readonly property color sheetEdge: "#1FFFFFFF"
    readonly property color sheetSeparator: "#14FFFFFF"
    readonly property color drawerShadow: "#CC000000"
    readonly property color segmentSelected: "#FF48484A"
    readonly property color running: "#FF30D158"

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

    // Help sheet.
    readonly property color helpPanel: "#FF1C1C1E"
    readonly property color helpInset: "#FF242426"
    readonly property color helpBadge: "#2EEE6600"

    // Camera tiles, view keys and their menus.
    readonly property color tileFill: "#12FFFFFF"
    readonly property color tileHovered: "#26FFFFFF"
    readonly property color tileBorder: "#2BFFFFFF"
    readonly property color tileMenuBorder: "#26FFFFFF"
    readonly property color rowDivider: "#14FFFFFF"

    // The application menu.
    readonly property color menuPanel: "#EE2C2C2E"
    readonly property color menuShadow: "#A0000000"
    readonly property color menuRowHovered: "#1AFFFFFF"
    readonly property color divider: "#FF38383A"

    // Home screen.
    readonly property color homeBase: "#FF000000"
    readonly property color vignetteEdge: "#A6000000"
    readonly property color tintGrey: "#FF8A8A8A"
    readonly property color pillFill: "#26FFFFFF"
    readonly property color pillHovered: "#38FFFFFF"
    readonly property color pillBorder: "#26FFFFFF"
    readonly property color roundFill: "#26FFFFFF"
    readonly property color roundBorder: "#4DFFFFFF"
    readonly property color roundShadow: "#40000000"
    readonly property color dialShadow: "#80000000"
    readonly property color dialDiscInner: "#4DFFFFFF"
    readonly property color dialDiscOuter: "#10FFFFFF"
    readonly property color dialDiscBorder: "#1AFFFFFF"
    readonly property color dialRing: "#40FFFFFF"
    readonly property color dialFaceBorder: "#59000000"
    readonly property color dialHighlightTop: "#8CFFFFFF"
    readonly property color dialHighlightBottom: "#00FFFFFF"
    readonly property color dialTick: "#73FFFFFF"
    readonly property color dialReadout: "#FFFFFFFF"
    readonly property color dialCaption: "#B3FFFFFF"
    // The dial hint's card and its button.
    readonly property color hintCard: "#E6000000"
    readonly property color hintButton: "#1FFFFFFF"
    // The dial's idle (green) and running (orange) sets, before the tint.
    readonly property color dialIdleGlow: "#FF30D158"
    readonly property color dialIdleTop: "#FF2BF23D"
    readonly property color dialIdleBottom: "#FF1AB32B"
    readonly property color dialRunningGlow: "#FFFF9F0A"
    readonly property color dialRunningTop: "#FFFF9D00"
    readonly property color dialRunningBottom: "#FFBF6C00"
    // The five backdrop glows, before the tint.
    readonly property color glow1: "#FFAF52DE"
    readonly property color glow2: "#FF0A84FF"
    readonly property color glow3: "#FFFF375F"
    readonly property color glow4: "#FF30B0C7"
    readonly property color glow5: "#FF5E5CE6"
    // The status line's fill.
    readonly property color statusGrey: "#FF8E8E93"
    readonly property color statusRed: "#FFE60000"
    readonly property color statusAmber: "#FFD9A600"
    readonly property color statusGreen: "#FF00B300"
    // The tracking warning's pill and the camera menu.
    readonly property color warningPill: "#BF000000"
    readonly property color cameraButton: "#BF000000"
    readonly property color cameraList: "#E6000000"
    readonly property color cameraMenuBorder: "#26FFFFFF"
    readonly property color cameraRowHovered: "#1FFFFFFF"

    // Selected text in every text input: the system's accent (Qt 6.4 offers
    // one only on Windows, as the highlight), else the usual blue; the text on
    // it black in a dark scheme, white in a light one (Qt 6.4 cannot tell the
    // scheme, so the window colour decides).
    readonly property SystemPalette systemPalette: SystemPalette {}
    readonly property color selection_background: Qt.platform.os === "windows" ? systemPalette.highlight : "#FF0078D4"
    readonly property color selection_foreground: systemPalette.window.hslLightness < 0.5 ? "#FF000000" : "#FFFFFFFF"

    // Connection page: the log's panel and text, the link's states.
    readonly property color logPanel: "#FF000000"
    readonly property color logText: "#FF64D2FF"
    readonly property color linkGood: "#FF30D158"
    readonly property color linkFailed: "#FFFF453A"

    // Camera lists and the camera picker.
    readonly property color thumbnailBackground: "#FF000000"
    readonly property color thumbnailBorder: "#1FFFFFFF"
    readonly property color pickerBackdrop: "#B3000000"

    // The Controller page's search box.
    readonly property color searchBox: "#14FFFFFF"
    readonly property color searchBoxBorder: "#26FFFFFF"
    readonly property color placeholder: "#4DEBEBF5"
}
