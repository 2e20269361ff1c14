#include "output/sim_ports.h"

#include "output/xcamera.h"
#include "xplane/link_start.h"

namespace talvor {

void SimPoseOutput::xcamera_set_head_tracking(bool on) {
  talvor::xcamera_set_head_tracking(ctx_, on);
  ctx_.xcamera_active = on;
}

SimThreads::SimThreads(SimContextPtr ctx, std::function<void(const std::string&)> write_stderr,
                       PollerOptions view_poller)
    : ctx_(std::move(ctx)), view_poller_(std::move(view_poller)), toggler_(ctx_, std::move(write_stderr)) {}

void SimThreads::spawn_view_poller(std::shared_ptr<std::atomic<bool>> external_view) {
  xplane_spawn_detached([flag = std::move(external_view), ctx = ctx_, o = view_poller_] {
    view_external_poller(flag, ctx, o);
  });
}

void SimThreads::spawn_auto_pause() {
  {
    std::lock_guard lock(outcome_->mu);
    outcome_->value.reset();
  }
  bool started = toggler_.start([outcome = outcome_](bool ok) {
    std::lock_guard lock(outcome->mu);
    outcome->value = ok;
  });
  if (!started) {
    std::lock_guard lock(outcome_->mu);
    outcome_->value = false;
  }
}

std::optional<bool> SimThreads::take_auto_pause_outcome() {
  std::lock_guard lock(outcome_->mu);
  auto v = outcome_->value;
  outcome_->value.reset();
  return v;
}

}  // namespace talvor
