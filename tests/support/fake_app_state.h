/*
 * Stands in for AppStatePort in tests. Getters return public fields that the test sets directly,
 * and setters store into those fields. Each action callback appends its name, with any argument in
 * parentheses, to a mutex-guarded list that the test reads through calls_copy.
 */
#pragma once
// A recording stand-in for the window's global state: properties are plain
// fields, every fired callback is appended to `calls` as a short text.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "mapping/app_state_port.h"

namespace talvor::test {

class FakeAppState : public AppStatePort {
 public:
  std::int32_t capture_slot = -1;
  // Seven shortcut texts by default, returned unchanged by shortcut_texts.
  std::vector<std::string> texts{"Ctrl+Alt+Space", "Ctrl+Alt+R", "Ctrl+Alt+B", "Ctrl+Alt+G",
                                 "Ctrl+Alt+-", "Ctrl+Alt+=", "Ctrl+Alt+0"};
  std::string aircraft;
  float anim_speed = 0.6f;
  bool running = false;
  bool readying = false;
  std::string controller_status;
  std::vector<SeatRow> seat_rows;
  // Counts set_seat_rows calls, so a test can tell a rewrite with unchanged rows apart from no
  // call at all.
  int seat_rows_writes = 0;
  // What the camera panel installed; tests fire these like the window does.
  CameraPanelHandlers handlers;

  // Returns a copy taken under the lock, so the test can inspect it while callbacks keep
  // recording; only calls_ is guarded, not the plain fields.
  std::vector<std::string> calls_copy() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_;
  }
  void clear_calls() {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.clear();
  }

  std::int32_t shortcut_capture_slot() const override { return capture_slot; }
  std::vector<std::string> shortcut_texts() const override { return texts; }
  std::string aircraft_name() const override { return aircraft; }
  float camera_anim_speed() const override { return anim_speed; }
  bool tracking_running() const override { return running; }
  bool tracking_readying() const override { return readying; }
  void set_controller_status_text(const std::string& text) override { controller_status = text; }
  void set_seat_rows(const std::vector<SeatRow>& rows) override {
    seat_rows = rows;
    ++seat_rows_writes;
  }
  void install_camera_panel_handlers(CameraPanelHandlers installed) override { handlers = std::move(installed); }

  void start_pause_toggle() override { record("start_pause_toggle"); }
  void tracking_recenter() override { record("tracking_recenter"); }
  void tracking_rebase() override { record("tracking_rebase"); }
  void glance_toggle() override { record("glance_toggle"); }
  void tracking_stop() override { record("tracking_stop"); }
  void xplane_reconnect() override { record("xplane_reconnect"); }
  void intervention_reset() override { record("intervention_reset"); }
  void intervention_step(std::int32_t step) override {
    record("intervention_step(" + std::to_string(step) + ")");
  }
  void temp_view_save() override { record("temp_view_save"); }
  void temp_view_restore() override { record("temp_view_restore"); }
  void seat_view_recall(std::int32_t seat) override { record("seat_view_recall(" + std::to_string(seat) + ")"); }
  void sim_view_select(std::int32_t view) override { record("sim_view_select(" + std::to_string(view) + ")"); }

 protected:
  // Protected so that derived fakes can record their own calls in the same list.
  void record(std::string call) {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.push_back(std::move(call));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace talvor::test
