#include "main/update_flow.h"

#include <QCoreApplication>
#include <QString>
#include <utility>

#include "main/build_info.h"
#include "tracking/thread_spawn.h"
#include "ui/app_state.h"

namespace talvor {

namespace {

QString qtext(const std::string& s) { return QString::fromStdString(s); }

constexpr int kAvailable = static_cast<int>(UpdateStatus::Available);
constexpr int kInstalling = static_cast<int>(UpdateStatus::Installing);

}  // namespace

void update_check_apply_result(AppState& s, const UpdateSlots& update_slots,
                               const UpdateCheckResult& result, bool manual) {
  if (const auto* error = std::get_if<ApiError>(&result)) {
    // Automatic checks show no errors.
    if (manual) {
      s.set_update_message(qtext(api_error_text(*error)));
      s.set_update_state(static_cast<int>(UpdateStatus::Problem));
    }
    return;
  }
  if (std::holds_alternative<UpdateNone>(result)) {
    if (manual) s.set_update_state(static_cast<int>(UpdateStatus::UpToDate));
    return;
  }
  const Update& update = std::get<Update>(result);
  if (!manual && !update.required) {
    std::lock_guard lock(update_slots.deferred->mu);
    if (update_slots.deferred->value == update.version) return;
  }
  // The installation's own outcome decides what follows it.
  if (s.update_state() == kInstalling) return;
  s.set_update_title(qtext(update_title_text(update)));
  s.set_update_notes(qtext(update_release_notes(update)));
  s.set_update_required(update.required);
  s.set_update_message(QString());
  s.set_update_state(kAvailable);
  s.set_update_sheet_visible(true);
  std::lock_guard lock(update_slots.pending->mu);
  update_slots.pending->value = update;
}

void cb_update_later(AppState& s, const UpdateSlots& update_slots) {
  const int state = s.update_state();
  if ((state == kAvailable && s.update_required()) || state == kInstalling) return;
  if (state == kAvailable) {
    std::lock_guard pending(update_slots.pending->mu);
    std::lock_guard deferred(update_slots.deferred->mu);
    update_slots.deferred->value.reset();
    if (update_slots.pending->value)
      update_slots.deferred->value = update_slots.pending->value->version;
  }
  s.set_update_sheet_visible(false);
}

void ui_post_update_progress(AppState& s, float fraction) { s.set_update_progress(fraction); }

void ui_post_update_result(AppState& s, const UpdateInstallOutcome& outcome) {
  switch (outcome.kind) {
    case UpdateInstallOutcome::Kind::Done:
      s.set_update_message(qtext(outcome.text));
      s.set_update_state(static_cast<int>(UpdateStatus::Finished));
      break;
    case UpdateInstallOutcome::Kind::Failed:
      s.set_update_message(qtext(outcome.text));
      s.set_update_state(static_cast<int>(UpdateStatus::Problem));
      break;
    case UpdateInstallOutcome::Kind::InstallerStarted:
      // The installer replaces the program: end as when the window closes.
      QCoreApplication::quit();
      break;
  }
}

void update_check_start(const UpdateContext& ctx, bool manual) {
  update_check_spawn(ctx.client, ctx.query,
                     [post = ctx.post, window = ctx.window, update_slots = ctx.update_slots,
                      manual](UpdateCheckResult result) {
                       post([window, update_slots, manual, result = std::move(result)] {
                         if (auto w = ui_window(window))
                           update_check_apply_result(w->state(), update_slots, result, manual);
                       });
                     });
}

void cb_update_check(const UpdateContext& ctx) {
  if (auto w = ui_window(ctx.window)) {
    AppState& s = w->state();
    s.set_update_state(static_cast<int>(UpdateStatus::Checking));
    s.set_update_message(QString());
    s.set_update_sheet_visible(true);
  }
  update_check_start(ctx, true);
}

void cb_update_install(const UpdateContext& ctx) {
  std::optional<Update> update;
  {
    std::lock_guard lock(ctx.update_slots.pending->mu);
    update = ctx.update_slots.pending->value;
  }
  if (!update) return;
  if (auto w = ui_window(ctx.window)) {
    AppState& s = w->state();
    s.set_update_progress(0.0f);
    s.set_update_message(QString());
    s.set_update_state(kInstalling);
  }
  spawn_detached([ctx, update = std::move(*update)] {
    const UpdateProgressSink progress = [post = ctx.post, window = ctx.window](float fraction) {
      post([window, fraction] {
        if (auto w = ui_window(window)) ui_post_update_progress(w->state(), fraction);
      });
    };
    UpdateInstallOutcome outcome =
        updater_install(update, kUpdateAppName, progress, update_opener(ctx.opener), ctx.install);
    ctx.post([window = ctx.window, outcome = std::move(outcome)] {
      if (auto w = ui_window(window)) ui_post_update_result(w->state(), outcome);
    });
  });
}

UpdateOpener update_opener(std::shared_ptr<ShellOpener> opener) {
  const auto text = [](const Result<void>& r) -> std::optional<std::string> {
    if (r.ok()) return std::nullopt;
    return r.error();
  };
  if (!opener) return {};
  // The sheet says a page opened only once the desktop says so.
  return {[opener, text](const std::string& address) { return text(opener->open_confirmed(address)); },
          [opener, text](const std::filesystem::path& file) {
            return text(opener->launch(file.string()));
          }};
}

void install_update_handlers(AppState& state, const ShellContext& shell,
                             std::shared_ptr<const ConnectClient> client,
                             const UpdatePlatform& platform) {
  UpdateContext ctx;
  ctx.window = shell.window;
  ctx.post = shell.post;
  ctx.client = std::move(client);
  ctx.query = update_query_for_build(kAppVersion, kBuildNumberText);
  ctx.opener = shell.opener;
  ctx.install = platform.install;

  state.set_update_check_handler([ctx] { cb_update_check(ctx); });
  update_scheduler_spawn(platform.scheduler, [ctx] { update_check_start(ctx, false); });
  state.set_update_install_pressed_handler([ctx] { cb_update_install(ctx); });
  state.set_update_later_handler([window = ctx.window, update_slots = ctx.update_slots] {
    if (auto w = ui_window(window)) cb_update_later(w->state(), update_slots);
  });
}

}  // namespace talvor
