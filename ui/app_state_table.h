#pragma once
// Every member of AppState in one place. app_state.h expands these lists into
// Q_PROPERTY lines, typed accessors, change signals, callback methods and
// handler installers; tools and tests expand them to reach members by name.

// Scalar properties: X(type, name, value at creation). Floats are float.
#define TALVOR_APP_STATE_PROPERTIES(X)                               \
  /* settings mirrors, named after their settings.json keys */      \
  X(float, ac_angle, 0.7f)                                           \
  X(float, ac_dwell, 1.0f)                                           \
  X(float, ac_pos, 0.0025f)                                          \
  X(bool, adaptive_fps, true)                                        \
  X(float, angular_scale, 6.0f)                                      \
  X(bool, auto_center, false)                                        \
  X(bool, auto_pause, false)                                         \
  X(float, auto_pause_delay, 60.0f)                                  \
  X(float, camera_anim_speed, 0.6f)                                  \
  X(QString, camera_name, QString())                                 \
  X(int, camera_resolution, 0)                                       \
  X(int, connection_mode, 0)                                         \
  X(bool, controller_enabled, true)                                  \
  X(bool, custom_connection, false)                                  \
  X(bool, dial_hint_shown, false)                                    \
  X(bool, direct_datarefs, false)                                    \
  X(float, dz_pitch, 2.0f)                                           \
  X(float, dz_roll, 2.0f)                                            \
  X(float, dz_x, 0.5f)                                               \
  X(float, dz_y, 0.5f)                                               \
  X(float, dz_yaw, 2.0f)                                             \
  X(float, dz_z, 0.5f)                                               \
  X(float, eye_dwell, 0.15f)                                         \
  X(float, eye_gain, 2.0f)                                           \
  X(float, eye_max_offset, 20.0f)                                    \
  X(bool, eye_tracking, false)                                       \
  X(bool, fixed_fps, false)                                          \
  X(int, fps_source, 0)                                              \
  X(float, gamma, 1.0f)                                              \
  X(int, glance_mode, 0)                                             \
  X(float, glance_sensitivity, 1.0f)                                 \
  X(float, intervention, 1.0f)                                       \
  X(float, max_pitch, 45.0f)                                         \
  X(float, max_roll, 15.0f)                                          \
  X(float, max_yaw, 45.0f)                                           \
  X(int, output_mode, 0)                                             \
  X(bool, pause_on_interaction, false)                               \
  X(float, pos_gamma, 0.8f)                                          \
  X(float, pos_x, 0.45f)                                             \
  X(float, pos_y, 0.35f)                                             \
  X(float, pos_z, 0.55f)                                             \
  X(float, position_scale, 12.0f)                                    \
  X(QString, preset_name, QStringLiteral("Default"))                 \
  X(float, sens_pitch, 60.0f)                                        \
  X(float, sens_roll, 0.0f)                                          \
  X(float, sens_yaw, 80.0f)                                          \
  X(bool, smooth_transitions, true)                                  \
  X(float, smoothing, 1.2f)                                          \
  X(float, target_fps, 30.0f)                                        \
  X(float, transition_speed, 0.25f)                                  \
  X(bool, xcamera_hint_shown, false)                                 \
  X(QString, xplane_host, QStringLiteral("127.0.0.1"))               \
  X(QString, xplane_port, QStringLiteral("8086"))                    \
  X(QString, xplane_udp_port, QStringLiteral("49000"))               \
  /* shown status, written by the shell */                           \
  X(QString, app_version_text, QString())                            \
  X(bool, platform_windows, false)                                   \
  X(bool, platform_linux, false)                                     \
  X(bool, sim_connected, false)                                      \
  X(QString, link_status_text, QString())                            \
  X(QString, sim_info_text, QStringLiteral("12.1.4"))                \
  X(bool, xcamera_detected, false)                                   \
  X(QString, aircraft_name, QStringLiteral("Cessna 172SP"))          \
  X(QString, log_text, QString())                                    \
  X(int, sim_fps, 60)                                                \
  X(bool, tracking_running, false)                                   \
  X(bool, tracking_paused, false)                                    \
  X(bool, tracking_readying, false)                                  \
  X(QString, countdown_text, QStringLiteral("3"))                    \
  X(float, countdown_progress, 0.0f)                                 \
  X(int, camera_fps, 0)                                              \
  X(QString, camera_status_text, QString())                          \
  X(bool, camera_waiting, false)                                     \
  X(bool, no_face, false)                                            \
  X(bool, tracking_face_lost, false)                                 \
  X(float, head_yaw, 0.0f)                                           \
  X(float, head_pitch, 0.0f)                                         \
  X(float, head_roll, 0.0f)                                          \
  X(QString, missing_camera_name, QString())                         \
  X(QString, learning_action, QString())                             \
  X(bool, controller_has_mappings, false)                            \
  X(QString, controller_status_text, QString())                      \
  X(bool, trackir_registered, false)                                 \
  X(QString, trackir_message, QString())                             \
  X(int, update_state, 0)                                            \
  X(QString, update_title, QString())                                \
  X(QString, update_notes, QString())                                \
  X(QString, update_message, QString())                              \
  X(float, update_progress, 0.0f)                                    \
  X(bool, update_required, false)                                    \
  /* the shell has finished wiring the window */                     \
  X(bool, initialised, false)                                        \
  /* which sheet, menu, panel or tab is shown */                     \
  X(bool, settings_open, false)                                      \
  X(int, settings_page, 0)                                           \
  X(bool, presets_open, false)                                       \
  X(bool, advanced_visible, false)                                   \
  X(bool, menu_open, false)                                          \
  X(bool, help_visible, false)                                       \
  X(bool, cameras_open, false)                                       \
  X(int, cameras_tab, 0)                                             \
  X(bool, camera_picker_visible, false)                              \
  X(bool, update_sheet_visible, false)                               \
  X(bool, xcamera_hint_visible, false)                               \
  X(bool, diagnostics_visible, false)                                \
  X(bool, log_expanded, false)                                       \
  X(bool, glance_active, false)                                      \
  X(int, shortcut_capture_slot, -1)                                  \
  X(int, command_filter, 0)

// List models: X(row type, name, rows at creation). The row type is QString,
// QImage (a null image is an empty entry) or a record of app_state_rows.h.
#define TALVOR_APP_STATE_LISTS(X)                                                  \
  X(PresetEntry, factory_presets,                                                  \
    (QList<PresetEntry>{{QStringLiteral("Default"), false},                        \
                        {QStringLiteral("Snappy"), false},                         \
                        {QStringLiteral("Chill"), false},                          \
                        {QStringLiteral("GA"), false},                             \
                        {QStringLiteral("Airliner"), false}}))                     \
  X(PresetEntry, custom_presets, (QList<PresetEntry>{}))                           \
  X(SeatSlot, seat_slots,                                                          \
    (QList<SeatSlot>{{QStringLiteral("Pilot"), false},                             \
                     {QStringLiteral("Co-Pilot"), false},                          \
                     {QStringLiteral("User 1"), false},                            \
                     {QStringLiteral("User 2"), false},                            \
                     {QStringLiteral("Seat 1"), false},                            \
                     {QStringLiteral("Seat 2"), false},                            \
                     {QStringLiteral("Seat 3"), false},                            \
                     {QStringLiteral("Seat 4"), false}}))                          \
  X(QString, shortcut_texts,                                                       \
    (QList<QString>{QStringLiteral("Ctrl+Alt+Space"), QStringLiteral("Ctrl+Alt+R"), \
                    QStringLiteral("Ctrl+Alt+B"), QStringLiteral("Ctrl+Alt+G"),     \
                    QStringLiteral("Ctrl+Alt+-"), QStringLiteral("Ctrl+Alt+="),     \
                    QStringLiteral("Ctrl+Alt+0")}))                                 \
  X(CommandEntry, command_rows, (QList<CommandEntry>{}))                           \
  X(CameraActionButton, camera_action_buttons, (QList<CameraActionButton>{}))      \
  X(QString, camera_names, (QList<QString>{}))                                     \
  X(QImage, camera_thumbnails, (QList<QImage>{}))

// Callbacks by number of arguments: X0(name), X1(name, type, argument) and
// X5(name, type, argument, ... five times). Arguments are int, bool or QString.
#define TALVOR_APP_STATE_CALLBACKS(X0, X1, X5)                                       \
  /* tracking */                                                                     \
  X0(start_pause_toggle)                                                             \
  X0(tracking_stop)                                                                  \
  X0(tracking_recenter)                                                              \
  X0(tracking_rebase)                                                                \
  X0(glance_toggle)                                                                  \
  X1(intervention_step, int, steps)                                                  \
  X0(intervention_reset)                                                             \
  X0(home_refresh_camera)                                                            \
  /* settings and presets */                                                         \
  X0(settings_changed)                                                               \
  X0(settings_save)                                                                  \
  X0(dial_hint_seen)                                                                 \
  X1(factory_preset_select, int, row)                                                \
  X1(custom_preset_select, int, row)                                                 \
  X1(custom_preset_overwrite, int, row)                                              \
  X1(custom_preset_remove, int, row)                                                 \
  X0(preset_create)                                                                  \
  /* simulator link, output and TrackIR */                                           \
  X0(xplane_reconnect)                                                               \
  X0(trackir_register)                                                               \
  X0(trackir_restore)                                                                \
  X0(seat_views_reload)                                                              \
  X0(aircraft_changed)                                                               \
  X0(xcamera_hint_dismissed)                                                         \
  X0(xcamera_control_panel_toggle)                                                   \
  /* webcams */                                                                      \
  X0(refresh_cameras)                                                                \
  X1(camera_chosen, int, row)                                                        \
  X0(camera_picker_dismissed)                                                        \
  X0(open_camera_privacy_settings)                                                   \
  /* saved views */                                                                  \
  X1(seat_view_select, int, seat)                                                    \
  X1(seat_view_capture, int, seat)                                                   \
  X1(seat_view_forget, int, seat)                                                    \
  X1(seat_view_recall, int, seat)                                                    \
  X1(sim_view_select, int, view)                                                     \
  X1(quick_view_recall, int, key)                                                    \
  X1(quick_view_store, int, key)                                                     \
  X0(temp_view_save)                                                                 \
  X0(temp_view_restore)                                                              \
  X1(view_button_assign, QString, action_id)                                         \
  X1(view_button_clear, QString, action_id)                                          \
  /* global shortcuts and remote controller */                                       \
  X1(shortcut_capture_start, int, slot)                                              \
  X5(shortcut_key_pressed, QString, key_text, bool, ctrl, bool, alt, bool, shift, bool, \
     meta)                                                                           \
  X1(controller_enabled_toggled, bool, enabled)                                      \
  X1(command_filter_selected, int, tab)                                              \
  X1(command_search_edited, QString, text)                                           \
  X1(controller_learn, QString, action_id)                                           \
  X0(controller_learn_cancel)                                                        \
  X1(controller_unassign, QString, action_id)                                        \
  X0(controller_clear_all)                                                           \
  /* updates, links and help */                                                      \
  X0(update_check)                                                                   \
  X0(update_install_pressed)                                                         \
  X0(update_later)                                                                   \
  X1(open_link, QString, address)
