#include "main/controller_callbacks.h"

#include <QList>
#include <QString>
#include <mutex>
#include <string>
#include <utility>

#include "main/settings_commit.h"
#include "ui/app_state.h"

namespace talvor {

namespace {

QString qtext(const std::string& s) { return QString::fromStdString(s); }

CommandEntry command_entry(const CommandListRow& r) {
  return CommandEntry{qtext(r.button_text), qtext(r.category),  qtext(r.id), qtext(r.label), r.icon,
                      r.learning,           r.first_in_category};
}

// What every controller handler does after its change: with a window, show it
// and, for a change of assignments or of the switch, save it.
void after_change(const ShellContext& ctx, bool commit) {
  auto w = ui_window(ctx.window);
  if (!w) return;
  controller_lists_refresh(w->state(), *ctx.controller);
  if (commit) on_settings_changed(*ctx.store, w->state());
}

void learn(const ShellContext& ctx, const QString& id) {
  {
    std::lock_guard lk(ctx.controller->learning_lock);
    ctx.controller->learning_id = id.toStdString();
  }
  after_change(ctx, false);
}

void unassign(const ShellContext& ctx, const QString& id) {
  const std::string command = id.toStdString();
  {
    std::lock_guard lk(ctx.controller->mappings_lock);
    std::erase_if(ctx.controller->mappings,
                  [&](const ButtonMapping& m) { return m.command == command; });
  }
  after_change(ctx, true);
}

}  // namespace

void controller_lists_refresh(AppState& state, ControllerState& c) {
  std::string learning;
  {
    std::lock_guard lk(c.learning_lock);
    learning = c.learning_id;
  }
  std::vector<CommandListRow> rows;
  {
    std::lock_guard mappings(c.mappings_lock);
    std::lock_guard search(c.search_lock);
    rows = actions_model_rows(c.actions, c.mappings, c.filter, c.search_text, learning);
  }
  QList<CommandEntry> entries;
  entries.reserve(static_cast<qsizetype>(rows.size()));
  for (const CommandListRow& r : rows) entries.push_back(command_entry(r));
  state.set_command_rows(std::move(entries));
  state.set_learning_action(qtext(learning));

  std::lock_guard lk(c.mappings_lock);
  state.set_controller_has_mappings(!c.mappings.empty());
  QList<CameraActionButton> buttons;
  for (const std::string& id : camera_view_action_ids()) {
    QString badge;
    for (const ButtonMapping& m : c.mappings) {
      if (m.command == id) {
        badge = QStringLiteral("B") + QString::number(m.button);
        break;
      }
    }
    buttons.push_back(CameraActionButton{badge, qtext(id)});
  }
  state.set_camera_action_buttons(std::move(buttons));
}

void install_controller_handlers(AppState& state, const ShellContext& ctx) {
  state.set_controller_enabled_toggled_handler([ctx](bool on) {
    ctx.controller->enabled.store(on);
    after_change(ctx, true);
  });
  state.set_command_filter_selected_handler([ctx](int filter) {
    ctx.controller->filter = filter;
    after_change(ctx, false);
  });
  state.set_controller_learn_handler([ctx](const QString& id) { learn(ctx, id); });
  state.set_controller_learn_cancel_handler([ctx] { learn(ctx, QString()); });
  state.set_controller_unassign_handler([ctx](const QString& id) { unassign(ctx, id); });
  state.set_controller_clear_all_handler([ctx] {
    {
      std::lock_guard lk(ctx.controller->mappings_lock);
      ctx.controller->mappings.clear();
    }
    after_change(ctx, true);
  });
  state.set_command_search_edited_handler([ctx](const QString& text) {
    {
      std::lock_guard lk(ctx.controller->search_lock);
      ctx.controller->search_text = text.toStdString();
    }
    after_change(ctx, false);
  });
  state.set_view_button_assign_handler([ctx](const QString& id) { learn(ctx, id); });
  state.set_view_button_clear_handler([ctx](const QString& id) { unassign(ctx, id); });
}

}  // namespace talvor
