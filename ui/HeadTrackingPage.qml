import QtQuick
import QtQuick.Layouts
import Talvor

// The settings sheet's Head Tracking page: a scrolling column of cards whose
// controls are linked both ways to their AppState settings. A user edit writes
// the setting, then fires settings_changed; a change from elsewhere only moves
// the control. Rows that depend on another setting exist only while they are
// shown (a Loader, hidden while inactive, so that it takes no spacing).
//
// The page takes the width its host gives it, up to 760 at the left.
Item {
    id: root

    readonly property real page_width: Math.min(width, 760)
    // The column of cards, 20 in from either side.
    readonly property real content_width: page_width - 40
    readonly property string responsiveness_hint: AppState.smooth_transitions
        ? "Left = calmer, right = snappier."
        : "Camera follows your head instantly with no extra transition smoothing."
    readonly property var glance_mode_model: ["Standard (3)", "Lateral (5)", "Grid (9)", "Grid (11)"]

    // The narrowest the column can be without squeezing a row; only a page
    // narrower than that scrolls sideways.
    readonly property real column_minimum_width: {
        const rows = [advancedToggle, smoothToggle, glanceModeRow, interventionRow, glanceSensitivityRow,
                      yawSensitivityRow, pitchSensitivityRow, maxYawRow, maxPitchRow, pauseToggle,
                      cameraGlideRow]
        for (const loader of [transitionSpeedRowLoader, angularScaleRowLoader, positionScaleRowLoader,
                              rollSensitivityRowLoader, smoothingRowLoader, povGammaRowLoader, maxRollRowLoader]) {
            if (loader.item)
                rows.push(loader.item)
        }
        // The advanced blocks know their own narrowest width.
        const blocks = [positionGroupLoader, deadzoneGroupLoader, eyeTrackingSectionLoader, autoCenterSectionLoader,
                        autoPauseSectionLoader, performanceSectionLoader]
            .filter(loader => loader.item)
            .map(loader => loader.item.Layout.minimumWidth)
        // Each row stands 14 inside its card.
        return Math.max(...rows.map(row => row.Layout.minimumWidth + 28), ...blocks)
    }

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 24

    Flickable {
        id: scrollView
        objectName: "scrollView"
        width: root.page_width
        height: root.height
        contentWidth: Math.max(root.page_width, root.column_minimum_width)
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

            Loader {
                objectName: "InterventionNoteLoader"
                active: Math.abs(AppState.intervention - 1) > 0.001
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { InterventionNote { objectName: "InterventionNote" } }
            }

            ColumnLayout {
                objectName: "AdvancedSettingsCard"
                spacing: 6
                Layout.fillWidth: true

                SectionCard {
                    objectName: "advancedCard"
                    ToggleSwitch {
                        id: advancedToggle
                        objectName: "AdvancedSettingsToggle"
                        text: "Advanced settings"
                        Layout.fillWidth: true
                        Binding on checked { value: AppState.advanced_visible }
                        // A view flag, not a setting: nothing to report.
                        onToggled: (on) => AppState.advanced_visible = on
                    }
                    Text {
                        objectName: "advancedDescription"
                        text: "Expert options for sensitivity, deadzones, eye tracking, and detailed auto-center."
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            ColumnLayout {
                objectName: "ResponsivenessSection"
                spacing: 6
                Layout.fillWidth: true

                SectionHeader { objectName: "ResponsivenessHeader"; text: "RESPONSIVENESS" }
                SectionCard {
                    objectName: "responsivenessCard"
                    ToggleSwitch {
                        id: smoothToggle
                        objectName: "SmoothTransitionsToggle"
                        text: "Smooth transitions"
                        Layout.fillWidth: true
                        Binding on checked { value: AppState.smooth_transitions }
                        onToggled: (on) => {
                            AppState.smooth_transitions = on
                            AppState.settings_changed()
                        }
                    }
                    Loader {
                        id: transitionSpeedRowLoader
                        objectName: "TransitionSpeedRowLoader"
                        active: AppState.smooth_transitions
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: Component {
                            SliderRow {
                                objectName: "TransitionSpeedRow"
                                label: "Transition Speed"
                                minimum: 0
                                maximum: 1
                                value_text: fixed(AppState.transition_speed, 2, "s")
                                Binding on value { value: AppState.transition_speed }
                                onEdited: (v) => AppState.transition_speed = v
                                onChanged: AppState.settings_changed()
                            }
                        }
                    }
                    Loader {
                        id: angularScaleRowLoader
                        objectName: "AngularScaleRowLoader"
                        active: AppState.smooth_transitions && AppState.advanced_visible
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: Component {
                            SliderRow {
                                objectName: "AngularScaleRow"
                                label: "Angular Scale"
                                minimum: 3
                                maximum: 18
                                value_text: fixed(AppState.angular_scale, 1, "°")
                                Binding on value { value: AppState.angular_scale }
                                onEdited: (v) => AppState.angular_scale = v
                                onChanged: AppState.settings_changed()
                            }
                        }
                    }
                    Loader {
                        id: positionScaleRowLoader
                        objectName: "PositionScaleRowLoader"
                        active: AppState.smooth_transitions && AppState.advanced_visible
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: Component {
                            SliderRow {
                                objectName: "PositionScaleRow"
                                label: "Position Scale"
                                minimum: 8
                                maximum: 25
                                value_text: fixed(AppState.position_scale, 1, " cm")
                                Binding on value { value: AppState.position_scale }
                                onEdited: (v) => AppState.position_scale = v
                                onChanged: AppState.settings_changed()
                            }
                        }
                    }
                }
                SectionHint {
                    objectName: "ResponsivenessHint"
                    text: root.responsiveness_hint
                    visible: text !== ""
                }
            }

            ColumnLayout {
                objectName: "GlanceSection"
                spacing: 6
                Layout.fillWidth: true

                SectionHeader { objectName: "GlanceHeader"; text: "GLANCE" }
                SectionCard {
                    objectName: "glanceCard"
                    RowLayout {
                        id: glanceModeRow
                        objectName: "GlanceModeRow"
                        spacing: 6
                        Layout.fillWidth: true
                        // The caption, an empty gap and the buttons at their narrowest.
                        Layout.minimumWidth: glanceModeCaption.implicitWidth
                                             + root.glance_mode_model.length * 40
                                             + (root.glance_mode_model.length + 1) * spacing

                        Text {
                            id: glanceModeCaption
                            objectName: "glanceModeCaption"
                            text: "Glance Mode"
                            textFormat: Text.PlainText
                            color: Theme.textPrimary
                            font.pixelSize: 15
                            verticalAlignment: Text.AlignVCenter
                            Layout.fillHeight: true
                            Layout.minimumWidth: implicitWidth
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Item {
                            objectName: "glanceModeGap"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.preferredWidth: 0
                        }
                        Repeater {
                            objectName: "glanceModeButtons"
                            model: root.glance_mode_model
                            delegate: GlanceModeButton {
                                objectName: "GlanceModeButton" + index
                                index: model.index
                                mode_text: modelData
                            }
                        }
                    }
                    SliderRow {
                        id: interventionRow
                        objectName: "InterventionRow"
                        label: "Intervention"
                        minimum: 0.4
                        maximum: 2
                        step: 0.05
                        value_text: fixed(AppState.intervention, 2, "")
                        Binding on value { value: AppState.intervention }
                        onEdited: (v) => AppState.intervention = v
                        onChanged: AppState.settings_changed()
                    }
                    SliderRow {
                        id: glanceSensitivityRow
                        objectName: "GlanceSensitivityRow"
                        label: "Glance Sensitivity"
                        minimum: 0.5
                        maximum: 2
                        step: 0.05
                        // Dimmed while glance is off; its edits are then kept but not reported.
                        enabled: AppState.glance_active
                        value_text: fixed(AppState.glance_sensitivity, 2, "")
                        Binding on value { value: AppState.glance_sensitivity }
                        onEdited: (v) => AppState.glance_sensitivity = v
                        onChanged: AppState.settings_changed()
                    }
                }
                SectionHint {
                    objectName: "GlanceHint"
                    text: "Snaps your viewpoint to fixed positions derived from the Max Yaw and Max Pitch ranges. Intervention scales the whole tracker: 1.00 leaves your tuned settings as they are. Both are also on the START button's dial, and are remembered per aircraft."
                }
            }

            ColumnLayout {
                objectName: "PovSensitivitySection"
                spacing: 6
                Layout.fillWidth: true

                SectionHeader { objectName: "PovSensitivityHeader"; text: "POV SENSITIVITY" }
                SectionCard {
                    objectName: "povSensitivityCard"
                    SliderRow {
                        id: yawSensitivityRow
                        objectName: "YawSensitivityRow"
                        label: "Yaw sensitivity"
                        minimum: 0
                        maximum: 150
                        value_text: fixed(AppState.sens_yaw, 1, " °/rad")
                        Binding on value { value: AppState.sens_yaw }
                        onEdited: (v) => AppState.sens_yaw = v
                        onChanged: AppState.settings_changed()
                    }
                    SliderRow {
                        id: pitchSensitivityRow
                        objectName: "PitchSensitivityRow"
                        label: "Pitch sensitivity"
                        minimum: 0
                        maximum: 150
                        value_text: fixed(AppState.sens_pitch, 1, " °/rad")
                        Binding on value { value: AppState.sens_pitch }
                        onEdited: (v) => AppState.sens_pitch = v
                        onChanged: AppState.settings_changed()
                    }
                    Loader {
                        id: rollSensitivityRowLoader
                        objectName: "RollSensitivityRowLoader"
                        active: AppState.advanced_visible
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: Component {
                            SliderRow {
                                objectName: "RollSensitivityRow"
                                label: "Roll sensitivity"
                                minimum: 0
                                maximum: 150
                                value_text: fixed(AppState.sens_roll, 1, " °/rad")
                                Binding on value { value: AppState.sens_roll }
                                onEdited: (v) => AppState.sens_roll = v
                                onChanged: AppState.settings_changed()
                            }
                        }
                    }
                    Loader {
                        id: smoothingRowLoader
                        objectName: "SmoothingRowLoader"
                        active: AppState.advanced_visible
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: Component {
                            SliderRow {
                                objectName: "SmoothingRow"
                                label: "Smoothing"
                                minimum: 0
                                maximum: 2
                                value_text: fixed(AppState.smoothing, 2, "")
                                Binding on value { value: AppState.smoothing }
                                onEdited: (v) => AppState.smoothing = v
                                onChanged: AppState.settings_changed()
                            }
                        }
                    }
                    Loader {
                        id: povGammaRowLoader
                        objectName: "PovGammaRowLoader"
                        active: AppState.advanced_visible
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: Component {
                            SliderRow {
                                objectName: "PovGammaRow"
                                label: "Response gamma"
                                minimum: 0.3
                                maximum: 2
                                value_text: fixed(AppState.gamma, 2, "")
                                Binding on value { value: AppState.gamma }
                                onEdited: (v) => AppState.gamma = v
                                onChanged: AppState.settings_changed()
                            }
                        }
                    }
                }
                SectionHint {
                    objectName: "PovSensitivityHint"
                    text: "Higher values make the view turn further for the same head movement."
                }
            }

            ColumnLayout {
                objectName: "FieldOfViewSection"
                spacing: 6
                Layout.fillWidth: true

                FieldOfViewHeader { objectName: "FieldOfViewHeader"; Layout.fillWidth: true }
                SectionCard {
                    objectName: "fieldOfViewCard"
                    SliderRow {
                        id: maxYawRow
                        objectName: "MaxYawRow"
                        label: "Max Yaw"
                        minimum: 0
                        maximum: 180
                        value_text: fixed(AppState.max_yaw, 1, "°")
                        Binding on value { value: AppState.max_yaw }
                        onEdited: (v) => AppState.max_yaw = v
                        onChanged: AppState.settings_changed()
                    }
                    SliderRow {
                        id: maxPitchRow
                        objectName: "MaxPitchRow"
                        label: "Max Pitch"
                        minimum: 0
                        maximum: 180
                        value_text: fixed(AppState.max_pitch, 1, "°")
                        Binding on value { value: AppState.max_pitch }
                        onEdited: (v) => AppState.max_pitch = v
                        onChanged: AppState.settings_changed()
                    }
                    Loader {
                        id: maxRollRowLoader
                        objectName: "MaxRollRowLoader"
                        active: AppState.advanced_visible
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: Component { MaxRollRow { objectName: "MaxRollRow" } }
                    }
                }
            }

            ColumnLayout {
                objectName: "InteractionsSection"
                spacing: 6
                Layout.fillWidth: true

                InteractionsHeader { objectName: "InteractionsHeader"; Layout.fillWidth: true }
                SectionCard {
                    objectName: "interactionsCard"
                    ToggleSwitch {
                        id: pauseToggle
                        objectName: "PauseOnInteractionToggle"
                        text: "Pause Tracker on Interaction"
                        Layout.fillWidth: true
                        Binding on checked { value: AppState.pause_on_interaction }
                        onToggled: (on) => {
                            AppState.pause_on_interaction = on
                            AppState.settings_changed()
                        }
                    }
                    SliderRow {
                        id: cameraGlideRow
                        objectName: "CameraGlideRow"
                        label: "Saved Camera Glide"
                        minimum: 0.1
                        maximum: 1.5
                        value_text: fixed(AppState.camera_anim_speed, 2, "s")
                        Binding on value { value: AppState.camera_anim_speed }
                        onEdited: (v) => AppState.camera_anim_speed = v
                        onChanged: AppState.settings_changed()
                    }
                }
            }

            // The advanced blocks, at the end of the column.
            Loader {
                id: positionGroupLoader
                objectName: "PositionGroupLoader"
                active: AppState.advanced_visible
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { PositionGroup { objectName: "PositionGroup" } }
            }
            Loader {
                id: deadzoneGroupLoader
                objectName: "DeadzoneGroupLoader"
                active: AppState.advanced_visible
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { DeadzoneGroup { objectName: "DeadzoneGroup" } }
            }
            Loader {
                id: eyeTrackingSectionLoader
                objectName: "EyeTrackingSectionLoader"
                active: AppState.advanced_visible
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { EyeTrackingSection { objectName: "EyeTrackingSection" } }
            }
            Loader {
                id: autoCenterSectionLoader
                objectName: "AutoCenterSectionLoader"
                active: AppState.advanced_visible
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { AutoCenterSection { objectName: "AutoCenterSection" } }
            }
            Loader {
                id: autoPauseSectionLoader
                objectName: "AutoPauseSectionLoader"
                active: AppState.advanced_visible
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { AutoPauseSection { objectName: "AutoPauseSection" } }
            }
            Loader {
                id: performanceSectionLoader
                objectName: "PerformanceSectionLoader"
                active: AppState.advanced_visible
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { PerformanceSection { objectName: "PerformanceSection" } }
            }
        }
    }
}
