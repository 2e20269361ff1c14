#pragma once
// Small thread bodies that read X-Plane's state or act on it: the frame-rate
// poller, the external-view poller and the auto-pause toggle.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "xplane/web_api.h"

namespace talvor {

struct PollerOptions {
  Millis period{1000};
  Millis udp_timeout{300};
  // Ends the loop when it returns true (tests); the program never stops it.
  std::function<bool()> stop = [] { return false; };
};

// A number read over UDP while that transport is in use and a link can be
// made, otherwise over the web API (JSON numbers only).
std::optional<double> sim_read_number(SimContext& ctx, const std::string& name, Millis udp_timeout);

// 1 / period rounded half away from zero, saturated to i32 (NaN gives 0);
// none unless the period is above 0.
std::optional<int32_t> frame_rate_from_period(double period);

// Once a period reads the frame period and posts the frame rate.
void sim_fps_poller(SimContextPtr ctx, std::function<void(int32_t)> post, PollerOptions options = {});
// Every period stores whether an outside view is shown (false on no answer).
void view_external_poller(std::shared_ptr<std::atomic<bool>> flag, SimContextPtr ctx,
                          PollerOptions options = {Millis(500)});

// Runs the pause command once; a failure writes one "[auto-pause] " line.
Result<void> auto_pause_toggle_thread(SimContext& ctx, const std::function<void(const std::string&)>& write_stderr);

// At most one toggle in flight; its outcome goes back to the caller.
class AutoPauseToggler {
 public:
  explicit AutoPauseToggler(SimContextPtr ctx, std::function<void(const std::string&)> write_stderr = nullptr);
  // Starts a toggle on its own thread; `done` runs there with the outcome.
  // False (and nothing started) while another toggle is in flight.
  bool start(std::function<void(bool ok)> done);
  bool in_flight() const { return in_flight_->load(); }

 private:
  SimContextPtr ctx_;
  std::function<void(const std::string&)> write_stderr_;
  std::shared_ptr<std::atomic<bool>> in_flight_ = std::make_shared<std::atomic<bool>>(false);
};

void stderr_line(const std::string& line);

}  // namespace talvor
