#pragma once
// The update flow in the window: checks (manual and scheduled) and their
// results, "Later" and "OK", the installation with its progress and outcome.
// Handlers and posted closures run on the UI thread; check and install
// threads reach the window only through posted closures.
#include <memory>

#include "client/connect_client.h"
#include "main/shell_context.h"
#include "updater/update_check.h"
#include "updater/update_install.h"
#include "updater/update_result.h"

namespace talvor {

class AppState;

// What the set-up takes for the update flow; tests shorten the waits.
struct UpdatePlatform {
  UpdateSchedulerOptions scheduler;
  UpdateInstallOptions install;
};

// What the update handlers and threads hold.
struct UpdateContext {
  ShellHandle window;
  UiPost post;
  std::shared_ptr<const ConnectClient> client;
  UpdateQuery query;  // the running build's
  UpdateSlots update_slots;
  std::shared_ptr<ShellOpener> opener;
  UpdateInstallOptions install;
};

// Applies one check's outcome (`manual`: started from the menu).
void update_check_apply_result(AppState& state, const UpdateSlots& update_slots,
                               const UpdateCheckResult& result, bool manual);

// The handler of update_later ("Later" and "OK").
void cb_update_later(AppState& state, const UpdateSlots& update_slots);

// The installation's progress and outcome; an installer that started ends
// the event loop.
void ui_post_update_progress(AppState& state, float fraction);
void ui_post_update_result(AppState& state, const UpdateInstallOutcome& outcome);

// Starts a check whose outcome is posted to the window.
void update_check_start(const UpdateContext& ctx, bool manual);

// The handlers of update_check and update_install_pressed.
void cb_update_check(const UpdateContext& ctx);
void cb_update_install(const UpdateContext& ctx);

// The installer's view of the desktop's opener.
UpdateOpener update_opener(std::shared_ptr<ShellOpener> opener);

// Normal mode: the update_check handler, the scheduler, then the
// update_install_pressed and update_later handlers, sharing the two slots and
// the service client.
void install_update_handlers(AppState& state, const ShellContext& ctx,
                             std::shared_ptr<const ConnectClient> client,
                             const UpdatePlatform& platform);

}  // namespace talvor
