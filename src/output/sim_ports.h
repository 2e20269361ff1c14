#pragma once
// The tracker's simulator ports over the real link: pose output, pilot's-head
// reads and writes, the view poller and the auto-pause toggle.
#include <memory>
#include <mutex>
#include <optional>

#include "output/pose_output.h"
#include "output/trackir_port.h"
#include "tracking/ports.h"
#include "xplane/pollers.h"

namespace talvor {

// Pose output and pilot's-head view over one OutputContext (tracker thread only).
class SimPoseOutput final : public PoseOutputPort, public PilotsHeadPort {
 public:
  SimPoseOutput(XPlaneLink link, std::shared_ptr<TrackirBlockPort> trackir, OutputOptions options = {})
      : ctx_(std::move(link), std::move(trackir), std::move(options)) {}

  bool output_is_trackir() override { return output_mode_mirror().load() == 1; }
  bool xcamera_detected() override { return ctx_.link.xcamera_detected->load(); }
  void send_pose(const ViewPose& pose) override { output_send_pose(ctx_, pose); }
  void xcamera_set_head_tracking(bool on) override;
  std::optional<ViewPose> read_pilots_head() override { return talvor::read_pilots_head(ctx_); }
  void send_pilots_head(const ViewPose& pose) override { talvor::send_pilots_head(ctx_, pose); }

  OutputContext& context() { return ctx_; }
  // The context's TrackIR block, which is also the tracker's TrackIR port.
  const std::shared_ptr<TrackirBlockPort>& trackir() const { return ctx_.trackir; }

 private:
  OutputContext ctx_;
};

// The view poller and the pause toggle; the toggle's outcome is kept for the tracker.
class SimThreads final : public SimulatorThreadsPort {
 public:
  explicit SimThreads(SimContextPtr ctx, std::function<void(const std::string&)> write_stderr = nullptr,
                      PollerOptions view_poller = PollerOptions{Millis(500)});
  void spawn_view_poller(std::shared_ptr<std::atomic<bool>> external_view) override;
  void spawn_auto_pause() override;
  std::optional<bool> take_auto_pause_outcome() override;

 private:
  SimContextPtr ctx_;
  PollerOptions view_poller_;
  AutoPauseToggler toggler_;
  struct Outcome {
    std::mutex mu;
    std::optional<bool> value;
  };
  std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
};

}  // namespace talvor
