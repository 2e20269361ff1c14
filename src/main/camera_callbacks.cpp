#include "main/camera_callbacks.h"

#include <QString>

#include "main/camera_results.h"
#include "main/handler_frame.h"
#include "main/ui_settings.h"
#include "ui/app_state.h"

namespace talvor {

namespace {

void camera_choose(AppState& s, const TrackerCommandSender& tracker, const QString& name) {
  s.set_camera_name(name);
  s.settings_changed();
  tracker_config_resend(s, tracker);
}

}  // namespace

void cb_camera_chosen(AppState& s, const TrackerCommandSender& tracker, int row) {
  const QList<QString> names = s.camera_names();
  if (row < 0 || row >= names.size()) return;
  s.set_camera_picker_visible(false);
  s.set_missing_camera_name(QString());
  camera_choose(s, tracker, names[row]);
}

void cb_camera_picker_dismissed(AppState& s, const TrackerCommandSender& tracker) {
  const QList<QString> names = s.camera_names();
  if (!names.isEmpty()) camera_choose(s, tracker, names.front());
  s.set_missing_camera_name(QString());
  s.set_camera_picker_visible(false);
}

void install_camera_list_handlers(AppState& state, const ShellContext& ctx) {
  state.set_refresh_cameras_handler(
      [ctx] { camera_list_thread(ctx.cameras, ctx.camera_list_first, camera_list_sink(ctx)); });
  state.set_open_camera_privacy_settings_handler([opener = ctx.opener] {
    // Nothing to tell the user when it fails.
    if (opener) (void)opener->open("ms-settings:privacy-webcam");
  });
}

void install_camera_choice_handlers(AppState& state, const ShellContext& ctx) {
  state.set_camera_chosen_handler(on_window(
      ctx.window,
      [tracker = ctx.tracker](AppState& s, int row) { cb_camera_chosen(s, tracker, row); }));
  state.set_camera_picker_dismissed_handler(
      on_window(ctx.window,
                [tracker = ctx.tracker](AppState& s) { cb_camera_picker_dismissed(s, tracker); }));
}

}  // namespace talvor
