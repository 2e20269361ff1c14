#pragma once
// The members of the window's global state that the actions, shortcuts and
// camera panels read, write or fire. The shell implements this over its UI
// globals; everything here is used on the UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talvor {

// One custom-camera tile: the seat's label and whether a view is saved for it.
struct SeatRow {
  std::string label;
  bool saved = false;
  bool operator==(const SeatRow&) const = default;
};

// The camera panel's handlers of the window's callbacks (seat and view
// indices 0 to 7, quick-view key numbers 0 to 9).
struct CameraPanelHandlers {
  std::function<void()> seat_views_reload;
  std::function<void(std::int32_t)> seat_view_select;
  std::function<void(std::int32_t)> seat_view_recall;
  std::function<void(std::int32_t)> seat_view_capture;
  std::function<void(std::int32_t)> seat_view_forget;
  std::function<void(std::int32_t)> sim_view_select;
  std::function<void(std::int32_t)> quick_view_recall;
  std::function<void(std::int32_t)> quick_view_store;
  std::function<void()> temp_view_save;
  std::function<void()> temp_view_restore;
  std::function<void()> xcamera_control_panel_toggle;
};

class AppStatePort {
 public:
  virtual ~AppStatePort() = default;

  // -1 when no shortcut is being captured, else the slot (0 to 6).
  virtual std::int32_t shortcut_capture_slot() const = 0;
  // One text per shortcut slot; an empty text means the slot is not set.
  virtual std::vector<std::string> shortcut_texts() const = 0;
  virtual std::string aircraft_name() const = 0;
  // Glide time to a saved view, seconds.
  virtual float camera_anim_speed() const = 0;
  virtual bool tracking_running() const = 0;
  virtual bool tracking_readying() const = 0;

  virtual void set_controller_status_text(const std::string& text) = 0;
  virtual void set_seat_rows(const std::vector<SeatRow>& rows) = 0;

  // The camera panel's handlers take over these callbacks.
  virtual void install_camera_panel_handlers(CameraPanelHandlers handlers) = 0;

  virtual void start_pause_toggle() = 0;
  virtual void tracking_recenter() = 0;
  virtual void tracking_rebase() = 0;
  virtual void glance_toggle() = 0;
  virtual void tracking_stop() = 0;
  virtual void xplane_reconnect() = 0;
  virtual void intervention_reset() = 0;
  virtual void intervention_step(std::int32_t step) = 0;
  // Callbacks the camera panel handles, fired by controller actions.
  virtual void temp_view_save() = 0;
  virtual void temp_view_restore() = 0;
  virtual void seat_view_recall(std::int32_t seat) = 0;
  virtual void sim_view_select(std::int32_t view) = 0;
};

// The window as threads and timers hold it: gone once the window is closed.
using WindowHandle = std::weak_ptr<AppStatePort>;

// Hands a task to the UI thread's event loop; the shell drops the task when no
// event loop runs. A task that needs the window checks its WindowHandle.
using UiPost = std::function<void(std::function<void()>)>;

}  // namespace talvor
