#pragma once
// What the tracker thread reaches outside head tracking: the pose output, the
// simulator's pilot's-head view, the TrackIR block, the simulator pollers and
// the camera. The simulator side implements these; the tracker owns its ports
// and calls them on its own thread only.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tracking/face_sample.h"
#include "tracking/types.h"

namespace talvor {

// Where each pose goes. Both tests are made afresh at every use.
class PoseOutputPort {
 public:
  virtual ~PoseOutputPort() = default;
  // The process-wide output mode mirror holds 1 (TrackIR).
  virtual bool output_is_trackir() = 0;
  // The simulator link found V-Ereduv.
  virtual bool xcamera_detected() = 0;
  // Hands one pose to the current target.
  virtual void send_pose(const ViewPose& pose) = 0;
  // Switches V-Ereduv's head tracking on or off and records the switch in the
  // output's own state.
  virtual void xcamera_set_head_tracking(bool on) = 0;
};

// Zero-base output: the target receives offsets from a zero base.
inline bool zero_base_output(PoseOutputPort& output) {
  return output.output_is_trackir() || output.xcamera_detected();
}

// The simulator's pilot's-head datarefs, read and written directly.
class PilotsHeadPort {
 public:
  virtual ~PilotsHeadPort() = default;
  virtual std::optional<ViewPose> read_pilots_head() = 0;
  virtual void send_pilots_head(const ViewPose& pose) = 0;
};

// The TrackIR shared block.
class TrackirPort {
 public:
  virtual ~TrackirPort() = default;
  // Opens the block when it is not open yet.
  virtual void open() = 0;
  // Opens the block when needed and stores the tracking flag.
  virtual void set_flags(bool tracking) = 0;
  // True when the block is open and its recentre counter changed since the
  // last poll; false while the block is not open.
  virtual bool poll_recenter() = 0;
};

// Threads the tracker starts on the simulator side and never joins. Failing
// to start one ends the program.
class SimulatorThreadsPort {
 public:
  virtual ~SimulatorThreadsPort() = default;
  // Starts the poller that keeps `external_view` set while X-Plane shows an
  // outside view.
  virtual void spawn_view_poller(std::shared_ptr<std::atomic<bool>> external_view) = 0;
  // Starts one toggle of the simulator's pause on a thread of its own.
  virtual void spawn_auto_pause() = 0;
  // The outcome of the last toggle once it is known (true: done), taken
  // once; none while it runs. A port that cannot tell reports success.
  virtual std::optional<bool> take_auto_pause_outcome() { return true; }
};

// The capture thread's controller. Calls that change nothing restart nothing.
class CameraControlPort {
 public:
  virtual ~CameraControlPort() = default;
  virtual void set_running(bool on) = 0;
  virtual void set_camera(const std::string& name) = 0;
  virtual void set_resolution(std::int32_t code) = 0;
  // Restarts a running capture thread; nothing while stopped.
  virtual void restart() = 0;
  virtual std::string status_text() = 0;
  // Copies the latest sample into `sample` (kind 2 while not running; the
  // neutral pose for a stale or faceless one, leaving the eye values as they
  // were) and the slot's decoded-frame counter into `frames`.
  virtual void read_latest_face_sample(FaceSample& sample, std::uint64_t& frames) = 0;
};

}  // namespace talvor
