#pragma once
// The window as the shell's handlers and workers hold it: the main window
// with its AppState, seen through the port the logic libraries use. The
// main body keeps the only strong handle; every handler and posted closure
// holds a weak one, which expires when the window is released.
#include <memory>
#include <thread>

#include "main/settings_store.h"
#include "mapping/app_state_port.h"
#include "ui/app_window.h"

namespace talvor {

class AppState;

class ShellWindow final : public AppStatePort {
 public:
  explicit ShellWindow(AppWindow window);
  ~ShellWindow() override;

  AppState& state() const { return window_.state(); }
  const AppWindow& window() const { return window_; }
  std::thread::id ui_thread() const { return ui_thread_; }
  // Where the shortcut texts come from once the store exists.
  void set_store(std::shared_ptr<SettingsStore> store) { store_ = std::move(store); }

  std::int32_t shortcut_capture_slot() const override;
  std::vector<std::string> shortcut_texts() const override;
  std::string aircraft_name() const override;
  float camera_anim_speed() const override;
  bool tracking_running() const override;
  bool tracking_readying() const override;
  void set_controller_status_text(const std::string& text) override;
  void set_seat_rows(const std::vector<SeatRow>& rows) override;
  void install_camera_panel_handlers(CameraPanelHandlers handlers) override;
  void start_pause_toggle() override;
  void tracking_recenter() override;
  void tracking_rebase() override;
  void glance_toggle() override;
  void tracking_stop() override;
  void xplane_reconnect() override;
  void intervention_reset() override;
  void intervention_step(std::int32_t step) override;
  void temp_view_save() override;
  void temp_view_restore() override;
  void seat_view_recall(std::int32_t seat) override;
  void sim_view_select(std::int32_t view) override;

 private:
  AppWindow window_;
  std::thread::id ui_thread_;
  std::shared_ptr<SettingsStore> store_;
};

using ShellHandle = std::weak_ptr<ShellWindow>;

// The window, when called on its UI thread while it still exists; else null,
// and the caller leaves the window alone.
std::shared_ptr<ShellWindow> ui_window(const ShellHandle& handle);

}  // namespace talvor
