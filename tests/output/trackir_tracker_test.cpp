// The TrackIR block behind a real tracker loop and the real pose output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../tracking/tracker_fakes.h"
#include "fake_xplane.h"
#include "output/sim_ports.h"
#include "trackir_block_words.h"
#include "tracking/tracker.h"

namespace talvor {
namespace {

using test::word_at;

// Builds one test world: a fake X-Plane, a manual clock, an in-memory shared-memory opener, and a
// Tracker wired to a SimPoseOutput whose TrackIR block is under test. A block_failure makes the
// opener fail, so the block has to fall back.
struct TrackirTrackerRig {
  explicit TrackirTrackerRig(std::optional<std::string> block_failure) {
    // Sets the process-wide output mode to TrackIR before the output is built. The destructor
    // stores 0 again, so later tests in the process do not inherit it.
    output_mode_mirror().store(1);  // TrackIR
    if (block_failure) opener->set_failure(*block_failure);
    auto link = xplane_link_new();
    // Points the link at the fake simulator, so any stray traffic lands in the logs that
    // expect_simulator_untouched requires to be empty.
    xplane_link_set_address(link, "127.0.0.1", std::to_string(simulator.http_port()));
    xplane_link_set_udp_port(link, std::to_string(simulator.udp_port()));
    link.api_version->set("v2");
    // The block's report lines go to trackir_lines, apart from the tracker's stderr lines, so a
    // test can tell which side printed a message.
    output = std::make_shared<SimPoseOutput>(
        link, std::make_shared<TrackirBlockPort>(TrackirBlockSlot(
                  opener, [this](const std::string& line) { trackir_lines.push_back(line); })));
    block = output->trackir();
    // The receiver goes to the Tracker and the sender stays in the rig, so commands arrive only
    // through send and are acted on during later ticks.
    auto [tx, rx] = make_tracker_command_channel();
    sender = std::make_unique<TrackerCommandSender>(std::move(tx));
    TrackerOptions options;
    options.clock = clock;
    // The simulated head moves without a camera.
    options.read_env = [](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "TLVR_SIMULATED") return "1";
      return std::nullopt;
    };
    options.write_stderr = [this](const std::string& line) { tracker_lines.push_back(line); };
    // Counts every running status, so a test can see that statuses keep arriving over a later
    // stretch of time.
    options.post_status = [this](TrackerStatus status) {
      last_status = std::move(status);
      if (last_status.running) ++running_statuses;
    };
    tracker = std::make_unique<Tracker>(
        std::move(rx),
        TrackerPorts{output, output, block, std::make_shared<testing::FakeSimulator>(),
                     std::make_shared<testing::FakeCamera>()},
        std::move(options));
  }
  ~TrackirTrackerRig() { output_mode_mirror().store(0); }

  std::uint32_t frames() const {
    // Reads the frame counter from whatever memory the slot holds, mapped or heap, so it works in
    // both tests.
    return test::word_at(block->slot().block(), trackir_offset::kFrameCounter);
  }
  // The simulator hears nothing while the output is TrackIR.
  void expect_simulator_untouched() const {
    EXPECT_TRUE(simulator.udp_log().empty());
    EXPECT_TRUE(simulator.http_log().empty());
    EXPECT_TRUE(simulator.ws_frames().empty());
  }

  void send(TrackerCommand command) { (void)send_tracker_command(*sender, std::move(command)); }
  void run_for(double seconds) {
    // The loop ends only if tick moves clock->t forward. It stops at the first tick at or past the
    // target time, so even a 0.1 s run ticks at least once.
    const double until = clock->t + seconds;
    while (clock->t < until) tracker->tick();
  }

  test::FakeXPlane simulator;
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::shared_ptr<InMemorySharedMemoryOpener> opener =
      std::make_shared<InMemorySharedMemoryOpener>();
  std::vector<std::string> trackir_lines;
  std::vector<std::string> tracker_lines;
  TrackerStatus last_status;
  int running_statuses = 0;
  std::shared_ptr<SimPoseOutput> output;
  std::shared_ptr<TrackirBlockPort> block;
  std::unique_ptr<TrackerCommandSender> sender;
  // Declared last, so it is destroyed first, before the vectors and counters that its callbacks
  // write into through this.
  std::unique_ptr<Tracker> tracker;
};

TEST(TrackirWithTracker, BlockFollowsStartPosesPauseAndStop) {
  TrackirTrackerRig rig(std::nullopt);
  rig.send(TrackerCommand::toggle());
  rig.run_for(6.0);
  ASSERT_TRUE(rig.last_status.running);
  // Mapped means the shared object was created. The next check requires the block to be the
  // opener's own object memory, not a separate buffer.
  ASSERT_EQ(rig.block->slot().state(), TrackirBlockSlot::State::Mapped);
  const std::byte* block = rig.block->slot().block();
  EXPECT_EQ(block, reinterpret_cast<const std::byte*>(rig.opener->object(kTrackirShmName).data()));
  EXPECT_GT(rig.frames(), 30u);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 1u);
  // The sequence must equal twice the frame counter, so each published frame advances it by two.
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 2 * rig.frames());

  // Each toggle flips between running and paused. flags follows: 1 while poses flow, 0 when paused
  // or stopped.
  rig.send(TrackerCommand::toggle());  // pause
  rig.run_for(0.1);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 0u);
  rig.send(TrackerCommand::toggle());  // resume
  rig.run_for(0.1);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 1u);
  rig.send(TrackerCommand::stop());
  rig.run_for(0.1);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 0u);
  // One open across start, pause, resume and stop: none of them drops and reopens the block.
  EXPECT_EQ(rig.opener->open_calls(), 1);
  EXPECT_TRUE(rig.trackir_lines.empty());
  rig.expect_simulator_untouched();
}

TEST(TrackirWithTracker, ForcedBlockFailurePrintsOneLineAndTrackingGoesOn) {
  // The opener fails with this message, which must then appear inside the single report line.
  TrackirTrackerRig rig("Permission denied (error 13)");
  rig.send(TrackerCommand::toggle());
  rig.run_for(6.0);
  EXPECT_TRUE(rig.last_status.running);
  // In the heap state the block lives in ordinary memory, so the tracker keeps writing poses that
  // no game can read.
  ASSERT_EQ(rig.block->slot().state(), TrackirBlockSlot::State::Heap);
  EXPECT_GT(rig.frames(), 30u);
  const std::uint32_t poses = rig.frames();
  const int statuses = rig.running_statuses;
  // A further simulated second checks that the failure did not stall anything: frames and running
  // statuses must both keep growing.
  rig.run_for(1.0);
  EXPECT_TRUE(rig.last_status.running);
  EXPECT_GT(rig.frames(), poses) << "poses keep coming, into the heap block";
  EXPECT_GT(rig.running_statuses, statuses);

  EXPECT_THAT(rig.trackir_lines,
              ::testing::ElementsAre("[trackir] could not create the shared memory (Permission "
                                     "denied (error 13)); games will not see the pose"));
  // The failed open is not retried on later frames, so the report is printed once.
  EXPECT_EQ(rig.opener->open_calls(), 1);
  // The message goes only to the block's own sink, never through the tracker's stderr writer.
  for (const auto& line : rig.tracker_lines) EXPECT_EQ(line.find("[trackir]"), std::string::npos);
  rig.expect_simulator_untouched();
}

}  // namespace
}  // namespace talvor
