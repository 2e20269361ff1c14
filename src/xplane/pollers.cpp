#include "xplane/pollers.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

namespace talvor {

void stderr_line(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

std::optional<double> sim_read_number(SimContext& ctx, const std::string& name, Millis udp_timeout) {
  if (ctx.link.udp_active->load()) {
    if (auto udp = xplane_udp_link(ctx.link)) {
      auto v = udp_read_datarefs(*udp, {name}, udp_timeout, 10)[0];
      if (!v.found) return std::nullopt;
      return v.value;
    }
  }
  auto v = xplane_read_dataref(ctx, name);
  if (!v) return std::nullopt;
  return json_number(*v);
}

std::optional<int32_t> frame_rate_from_period(double period) {
  if (!(period > 0)) return std::nullopt;
  double r = std::round(1.0 / period);
  if (std::isnan(r)) return 0;
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

void sim_fps_poller(SimContextPtr ctx, std::function<void(int32_t)> post, PollerOptions o) {
  while (!o.stop()) {
    std::this_thread::sleep_for(o.period);
    auto v = sim_read_number(*ctx, "sim/time/framerate_period", o.udp_timeout);
    if (!v) continue;
    auto fps = frame_rate_from_period(*v);
    if (fps && post) post(*fps);
  }
}

void view_external_poller(std::shared_ptr<std::atomic<bool>> flag, SimContextPtr ctx, PollerOptions o) {
  while (!o.stop()) {
    std::this_thread::sleep_for(o.period);
    auto v = sim_read_number(*ctx, "sim/graphics/view/view_is_external", o.udp_timeout);
    flag->store(v && *v != 0);
  }
}

Result<void> auto_pause_toggle_thread(SimContext& ctx, const std::function<void(const std::string&)>& write_stderr) {
  auto r = xplane_run_command(ctx, "sim/operation/pause_toggle");
  if (!r.ok()) (write_stderr ? write_stderr : stderr_line)("[auto-pause] could not toggle the sim pause: " + r.error());
  return r;
}

AutoPauseToggler::AutoPauseToggler(SimContextPtr ctx, std::function<void(const std::string&)> write_stderr)
    : ctx_(std::move(ctx)), write_stderr_(std::move(write_stderr)) {}

bool AutoPauseToggler::start(std::function<void(bool ok)> done) {
  if (in_flight_->exchange(true)) return false;
  try {
    std::thread([ctx = ctx_, w = write_stderr_, flag = in_flight_, done = std::move(done)] {
      bool ok = auto_pause_toggle_thread(*ctx, w).ok();
      flag->store(false);
      if (done) done(ok);
    }).detach();
  } catch (const std::system_error&) {
    in_flight_->store(false);
    return false;
  }
  return true;
}

}  // namespace talvor
