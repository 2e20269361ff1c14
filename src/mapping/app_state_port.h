#pragma once
// The members of the window's global state that the actions, shortcuts and
// camera panels read, write or fire. The shell implements this over its UI
// globals; everything here is used on the UI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talvor {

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

  virtual void start_pause_toggle() = 0;
  virtual void tracking_recenter() = 0;
  virtual void tracking_rebase() = 0;
  virtual void glance_toggle() = 0;
  virtual void tracking_stop() = 0;
  virtual void xplane_reconnect() = 0;
  virtual void intervention_reset() = 0;
  virtual void intervention_step(std::int32_t step) = 0;
};

// The window as threads and timers hold it: gone once the window is closed.
using WindowHandle = std::weak_ptr<AppStatePort>;

}  // namespace talvor
