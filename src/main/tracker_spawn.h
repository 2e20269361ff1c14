#pragma once
// Starts the tracker thread over the real pose output, TrackIR block,
// simulator pollers and camera, and returns the sending end of its commands.
#include <functional>

#include "tracking/camera_controller.h"
#include "tracking/command_channel.h"
#include "tracking/tracker.h"
#include "xplane/web_api.h"

namespace talvor {

struct TrackerSpawnOptions {
  // Receives every status on the tracker thread; empty: the tracker posts none.
  std::function<void(TrackerStatus)> post_status;
  CaptureEnvironment camera;
  // Reads TLVR_SIMULATED and TLVR_DEBUG; null: the process environment.
  std::function<std::optional<std::string>(const char*)> read_env;
  // No simulator poller and no pause toggles (demo mode reaches no simulator
  // by itself).
  bool quiet_simulator = false;
};

// One detached thread for the rest of the process; a thread that cannot be
// started ends the program.
TrackerCommandSender tracker_spawn(const XPlaneLink& link, const SimContextPtr& sim, TrackerSpawnOptions options);

}  // namespace talvor
