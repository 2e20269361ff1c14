// The TrackIR block behind a real tracker loop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../tracking/tracker_fakes.h"
#include "output/trackir_port.h"
#include "trackir_block_words.h"
#include "tracking/tracker.h"

namespace talvor {
namespace {

using test::word_at;

// The pose output with the TrackIR target selected: every pose goes to the block.
class TrackirOutput final : public PoseOutputPort {
 public:
  explicit TrackirOutput(std::shared_ptr<TrackirBlockPort> block) : block_(std::move(block)) {}
  bool output_is_trackir() override { return true; }
  bool xcamera_detected() override { return false; }
  void send_pose(const ViewPose& pose) override {
    block_->send_pose(pose);
    ++poses;
  }
  void xcamera_set_head_tracking(bool) override { ADD_FAILURE() << "V-Ereduv switched"; }

  std::uint32_t poses = 0;

 private:
  std::shared_ptr<TrackirBlockPort> block_;
};

struct TrackirTrackerRig {
  explicit TrackirTrackerRig(std::optional<std::string> block_failure) {
    if (block_failure) opener->set_failure(*block_failure);
    block = std::make_shared<TrackirBlockPort>(
        TrackirBlockSlot(opener, [this](const std::string& line) { trackir_lines.push_back(line); }));
    output = std::make_shared<TrackirOutput>(block);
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
    options.post_status = [this](TrackerStatus status) { last_status = std::move(status); };
    tracker = std::make_unique<Tracker>(
        std::move(rx),
        TrackerPorts{output, std::make_shared<testing::FakePilotsHead>(), block,
                     std::make_shared<testing::FakeSimulator>(),
                     std::make_shared<testing::FakeCamera>()},
        std::move(options));
  }

  void send(TrackerCommand command) { (void)send_tracker_command(*sender, std::move(command)); }
  void run_for(double seconds) {
    const double until = clock->t + seconds;
    while (clock->t < until) tracker->tick();
  }

  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::shared_ptr<InMemorySharedMemoryOpener> opener =
      std::make_shared<InMemorySharedMemoryOpener>();
  std::vector<std::string> trackir_lines;
  std::vector<std::string> tracker_lines;
  TrackerStatus last_status;
  std::shared_ptr<TrackirBlockPort> block;
  std::shared_ptr<TrackirOutput> output;
  std::unique_ptr<TrackerCommandSender> sender;
  std::unique_ptr<Tracker> tracker;
};

TEST(TrackirWithTracker, BlockFollowsStartPosesPauseAndStop) {
  TrackirTrackerRig rig(std::nullopt);
  rig.send(TrackerCommand::toggle());
  rig.run_for(6.0);
  ASSERT_TRUE(rig.last_status.running);
  ASSERT_GT(rig.output->poses, 30u);

  const std::byte* block = rig.block->slot().block();
  ASSERT_EQ(rig.block->slot().state(), TrackirBlockSlot::State::Mapped);
  EXPECT_EQ(block, reinterpret_cast<const std::byte*>(rig.opener->object(kTrackirShmName).data()));
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 1u);
  EXPECT_EQ(word_at(block, trackir_offset::kFrameCounter), rig.output->poses);
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 2 * rig.output->poses);

  rig.send(TrackerCommand::toggle());  // pause
  rig.run_for(0.1);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 0u);
  rig.send(TrackerCommand::toggle());  // resume
  rig.run_for(0.1);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 1u);
  rig.send(TrackerCommand::stop());
  rig.run_for(0.1);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 0u);
  EXPECT_EQ(rig.opener->open_calls(), 1);
  EXPECT_TRUE(rig.trackir_lines.empty());
}

TEST(TrackirWithTracker, ForcedBlockFailurePrintsOneLineAndTrackingGoesOn) {
  TrackirTrackerRig rig("Permission denied (error 13)");
  rig.send(TrackerCommand::toggle());
  rig.run_for(6.0);
  EXPECT_TRUE(rig.last_status.running);
  EXPECT_GT(rig.output->poses, 30u);
  const std::uint32_t poses = rig.output->poses;
  rig.run_for(1.0);
  EXPECT_GT(rig.output->poses, poses) << "poses keep coming";

  EXPECT_THAT(rig.trackir_lines,
              ::testing::ElementsAre("[trackir] could not create the shared memory (Permission "
                                     "denied (error 13)); games will not see the pose"));
  EXPECT_EQ(rig.opener->open_calls(), 1);
  ASSERT_EQ(rig.block->slot().state(), TrackirBlockSlot::State::Heap);
  EXPECT_EQ(word_at(rig.block->slot().block(), trackir_offset::kFrameCounter), rig.output->poses);
  for (const auto& line : rig.tracker_lines) EXPECT_EQ(line.find("[trackir]"), std::string::npos);
}

}  // namespace
}  // namespace talvor
