import QtQuick
import Talvor

// The home screen: backdrop, top bar, message column, the control row with
// the START dial, and the overlays that come and go with the state. The
// window gives it its place and size.
Item {
    id: root

    readonly property real dial_value: AppState.glance_active ? AppState.glance_sensitivity : AppState.intervention
    readonly property string dial_state_text: AppState.tracking_readying ? "READYING"
                                              : !AppState.tracking_running ? "START"
                                              : AppState.tracking_paused ? "RESUME" : "PAUSE"
    readonly property string dial_mode_text: AppState.glance_active ? "GLANCE" : "TRACKING"
    property bool dial_adjusting: false
    readonly property bool dial_idle: !AppState.tracking_running || AppState.tracking_paused
    readonly property color dial_glow_colour: tint(dial_idle ? Theme.dialIdleGlow : Theme.dialRunningGlow, dial_value)
    readonly property color dial_face_top_colour: tint(dial_idle ? Theme.dialIdleTop : Theme.dialRunningTop, dial_value)
    readonly property color dial_face_bottom_colour: tint(dial_idle ? Theme.dialIdleBottom : Theme.dialRunningBottom,
                                                          dial_value)
    // The dial's top-left corner in the view, where the dial hint places itself.
    readonly property point dial_view_position: Qt.point(controls.row.x + controls.row.dial.x,
                                                         controls.y + controls.row.y + controls.row.dial.y)
    // The dial's top-left corner in the window.
    readonly property point dial_position: {
        const origin = _windowOrigin
        return Qt.point(origin.x + dial_view_position.x, origin.y + dial_view_position.y)
    }
    readonly property string xcamera_badge_text: AppState.xcamera_detected ? "V-Ereduv Enabled" : ""
    readonly property string current_camera_label: AppState.camera_name !== "" ? AppState.camera_name
                                                   : AppState.camera_names.count > 0 ? AppState.camera_names.get(0) : ""
    property bool camera_menu_open: false
    readonly property bool camera_button_enabled: AppState.sim_connected
    readonly property bool recenter_enabled: AppState.tracking_running && !AppState.glance_active
    readonly property bool rebase_enabled: (AppState.tracking_running || AppState.tracking_paused)
                                           && !AppState.glance_active && !AppState.xcamera_detected
    readonly property bool stop_enabled: AppState.tracking_running || AppState.tracking_readying
    readonly property real glow_energy: {
        const c = _clampedIntervention
        return ((c - 0.4) / 0.6 * 0.65 + 0.35) * (Math.max(c - 1, 0) * 0.25 + 1)
    }

    signal settings_clicked()
    signal help_clicked()
    signal camera_clicked()
    signal recenter_clicked()
    signal rebase_clicked()
    signal stop_clicked()
    signal glance_clicked()
    signal dial_clicked()
    signal dial_intervention_changed(real value)

    onSettings_clicked: AppState.menu_open = !AppState.menu_open
    onHelp_clicked: AppState.help_visible = true
    onCamera_clicked: {
        if (AppState.xcamera_detected)
            AppState.xcamera_control_panel_toggle()
        else
            AppState.cameras_open = !AppState.cameras_open
    }
    onRecenter_clicked: AppState.tracking_recenter()
    onRebase_clicked: AppState.tracking_rebase()
    onStop_clicked: AppState.tracking_stop()
    onGlance_clicked: AppState.glance_toggle()
    onDial_clicked: AppState.start_pause_toggle()
    onDial_intervention_changed: (value) => {
        if (!AppState.dial_hint_shown)
            AppState.dial_hint_seen()
        if (AppState.glance_active)
            AppState.glance_sensitivity = value
        else
            AppState.intervention = value
        AppState.settings_changed()
    }

    // A base colour mixed with grey as v falls from 1.0 to 0.4 (all grey at
    // 0.4), and brightened as v rises above 1.0 (its HSV value 30 % up at 2.0).
    function tint(base, v) {
        const w = Math.min(Math.max((v - 0.4) / 0.6, 0), 1)
        const grey = Theme.tintGrey
        const mixed = Qt.rgba(base.r * w + grey.r * (1 - w), base.g * w + grey.g * (1 - w),
                              base.b * w + grey.b * (1 - w), 1)
        const f = Math.max(v - 1, 0) * 0.3
        if (f === 0)
            return mixed
        return Qt.hsva(mixed.hsvHue, mixed.hsvSaturation, Math.min(mixed.hsvValue * (1 + f), 1), 1)
    }
    // The backdrop glows follow the intervention, also in glance mode.
    function glow_tint(base) { return tint(base, _clampedIntervention) }

    readonly property real _clampedIntervention: Math.min(Math.max(AppState.intervention, 0.4), 2.0)
    // Where the view's top-left corner is in the window; follows moves of the
    // view and of its parent.
    readonly property point _windowOrigin: {
        x; y; parent; parent ? parent.x + parent.y : 0
        return mapToItem(null, 0, 0)
    }

    HomeBackground {
        objectName: "HomeBackground"
        width: root.width
        height: root.height
        view: root
    }

    HomeTopBar {
        objectName: "HomeTopBar"
        x: 20
        y: 12
        width: root.width - 40
        view: root
    }

    HomeMessageColumn {
        objectName: "HomeMessageColumn"
        y: 70
        width: root.width
        height: root.height
    }

    // The one-time hint above the dial; hidden under the cameras sheet and
    // the camera picker.
    Loader {
        objectName: "DialHint"
        active: !AppState.dial_hint_shown && !AppState.cameras_open && !AppState.camera_picker_visible
                && AppState.tracking_running && !AppState.tracking_readying
        sourceComponent: DialHint { view: root }
    }

    HomeControls {
        id: controls
        objectName: "HomeControls"
        width: root.width
        height: root.height
        view: root
    }

    // The webcam menu, over everything else.
    Loader {
        objectName: "CameraMenu"
        active: AppState.camera_names.count > 1
        width: root.width
        height: root.height
        sourceComponent: CameraMenu { view: root }
    }
}
