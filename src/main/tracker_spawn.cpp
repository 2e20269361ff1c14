#include "main/tracker_spawn.h"

#include <memory>

#include "output/sim_ports.h"
#include "output/trackir_port.h"
#include "tracking/thread_spawn.h"

namespace talvor {

namespace {

class QuietSimulatorThreads final : public SimulatorThreadsPort {
 public:
  void spawn_view_poller(std::shared_ptr<std::atomic<bool>>) override {}
  void spawn_auto_pause() override {}
};

}  // namespace

TrackerCommandSender tracker_spawn(const XPlaneLink& link, const SimContextPtr& sim, TrackerSpawnOptions options) {
  auto [sender, receiver] = make_tracker_command_channel();
  // One TrackIR block for the tracker's flags and recentre reads and the output's poses.
  auto output = std::make_shared<SimPoseOutput>(link, std::make_shared<TrackirBlockPort>());
  std::shared_ptr<SimulatorThreadsPort> simulator;
  if (options.quiet_simulator) {
    simulator = std::make_shared<QuietSimulatorThreads>();
  } else {
    simulator = std::make_shared<SimThreads>(sim);
  }
  TrackerPorts ports{output, output, output->trackir(), simulator,
                     std::make_shared<CameraControllerPort>(std::move(options.camera))};
  TrackerOptions tracker_options;
  tracker_options.post_status = std::move(options.post_status);
  tracker_options.read_env = std::move(options.read_env);
  auto commands = std::make_shared<TrackerCommandReceiver>(std::move(receiver));
  spawn_detached([commands, ports = std::move(ports), tracker_options = std::move(tracker_options)]() mutable {
    tracker_loop(std::move(*commands), std::move(ports), std::move(tracker_options));
  });
  return sender;
}

}  // namespace talvor
