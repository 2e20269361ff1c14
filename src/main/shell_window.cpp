#include "main/shell_window.h"

#include <QList>
#include <QString>

#include "ui/app_state.h"

namespace talvor {

ShellWindow::ShellWindow(AppWindow window) : window_(std::move(window)), ui_thread_(std::this_thread::get_id()) {}

ShellWindow::~ShellWindow() = default;

std::int32_t ShellWindow::shortcut_capture_slot() const { return state().shortcut_capture_slot(); }

std::vector<std::string> ShellWindow::shortcut_texts() const {
  if (store_) return store_->hotkey_texts();
  std::vector<std::string> texts;
  for (const QString& t : state().shortcut_texts()) texts.push_back(t.toStdString());
  return texts;
}

std::string ShellWindow::aircraft_name() const { return state().aircraft_name().toStdString(); }
float ShellWindow::camera_anim_speed() const { return state().camera_anim_speed(); }
bool ShellWindow::tracking_running() const { return state().tracking_running(); }
bool ShellWindow::tracking_readying() const { return state().tracking_readying(); }

void ShellWindow::set_controller_status_text(const std::string& text) {
  state().set_controller_status_text(QString::fromStdString(text));
}

void ShellWindow::set_seat_rows(const std::vector<SeatRow>& rows) {
  QList<SeatSlot> seats;
  seats.reserve(static_cast<qsizetype>(rows.size()));
  for (const SeatRow& r : rows) seats.push_back(SeatSlot{QString::fromStdString(r.label), r.saved});
  state().set_seat_slots(std::move(seats));
}

void ShellWindow::install_camera_panel_handlers(CameraPanelHandlers h) {
  AppState& s = state();
  s.set_seat_views_reload_handler(std::move(h.seat_views_reload));
  s.set_sim_view_select_handler(std::move(h.sim_view_select));
  s.set_quick_view_recall_handler(std::move(h.quick_view_recall));
  s.set_quick_view_store_handler(std::move(h.quick_view_store));
  s.set_temp_view_save_handler(std::move(h.temp_view_save));
  s.set_temp_view_restore_handler(std::move(h.temp_view_restore));
  s.set_seat_view_recall_handler(std::move(h.seat_view_recall));
  s.set_seat_view_select_handler(std::move(h.seat_view_select));
  s.set_seat_view_capture_handler(std::move(h.seat_view_capture));
  s.set_seat_view_forget_handler(std::move(h.seat_view_forget));
  s.set_xcamera_control_panel_toggle_handler(std::move(h.xcamera_control_panel_toggle));
}

void ShellWindow::start_pause_toggle() { state().start_pause_toggle(); }
void ShellWindow::tracking_recenter() { state().tracking_recenter(); }
void ShellWindow::tracking_rebase() { state().tracking_rebase(); }
void ShellWindow::glance_toggle() { state().glance_toggle(); }
void ShellWindow::tracking_stop() { state().tracking_stop(); }
void ShellWindow::xplane_reconnect() { state().xplane_reconnect(); }
void ShellWindow::intervention_reset() { state().intervention_reset(); }
void ShellWindow::intervention_step(std::int32_t step) { state().intervention_step(step); }
void ShellWindow::temp_view_save() { state().temp_view_save(); }
void ShellWindow::temp_view_restore() { state().temp_view_restore(); }
void ShellWindow::seat_view_recall(std::int32_t seat) { state().seat_view_recall(seat); }
void ShellWindow::sim_view_select(std::int32_t view) { state().sim_view_select(view); }

std::shared_ptr<ShellWindow> ui_window(const ShellHandle& handle) {
  auto window = handle.lock();
  if (!window || window->ui_thread() != std::this_thread::get_id()) return nullptr;
  return window;
}

}  // namespace talvor
