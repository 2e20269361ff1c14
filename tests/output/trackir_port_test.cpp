/*
 * Tests the port that wraps a shared-memory block slot: recentre polling, flag and pose writes,
 * and the heap fallback when creation fails. Each test builds a harness over an in-memory opener,
 * so block words and the number of open attempts can be checked directly. A failing opener makes
 * the slot log one line and keep working on a heap block.
 */
#include "output/trackir_port.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "trackir_block_words.h"

namespace talvor {
namespace {

using test::value_at;
using test::word_at;

// The port is declared last, so the opener and the line list it uses already exist when it is
// built. The error sink captures this, so a harness must not be copied or moved; a copy's sink
// would fill the original's list.
struct PortHarness {
  std::shared_ptr<InMemorySharedMemoryOpener> opener =
      std::make_shared<InMemorySharedMemoryOpener>();
  std::vector<std::string> lines;
  TrackirBlockPort port{
      TrackirBlockSlot(opener, [this](const std::string& line) { lines.push_back(line); })};

  // Acts as the client by writing the recentre counter straight into the in-memory object. The
  // object is sized to a full block first so that the counter's offset lies inside it.
  void set_client_recenter(std::uint32_t count) {
    auto& object = opener->object(kTrackirShmName);
    object.resize(kTrackirBlockSize);
    std::memcpy(object.data() + trackir_offset::kRecenterCounter, &count, 4);
  }
};

TEST(TrackirBlockPort, RecenterPollNeverOpensTheBlock) {
  PortHarness h;
  h.set_client_recenter(3);
  // Polling before open() reports nothing and creates no block, even though the object already
  // holds a counter.
  EXPECT_FALSE(h.port.poll_recenter());
  EXPECT_EQ(h.opener->open_calls(), 0);

  h.port.open();
  EXPECT_TRUE(h.port.poll_recenter());  // seen starts at 0
  EXPECT_FALSE(h.port.poll_recenter());
  h.set_client_recenter(4);
  EXPECT_TRUE(h.port.poll_recenter());
  EXPECT_EQ(h.opener->open_calls(), 1);
}

TEST(TrackirBlockPort, FlagsAndPosesReachTheBlock) {
  PortHarness h;
  h.port.set_flags(true);
  const std::byte* block = h.port.slot().block();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 1u);

  // Heading 90 gives 90 / (180 / 16383) = 8191.5, which is negated for yaw. y of 0.25 m is 25 cm,
  // and 25 / (50 / 16383) = 8191.5, with its sign kept.
  h.port.send_pose(ViewPose{.heading = 90, .pitch = 0, .roll = 0, .x = 0, .y = 0.25f, .z = 0});
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 2u);
  EXPECT_EQ(word_at(block, trackir_offset::kFrameCounter), 1u);
  EXPECT_FLOAT_EQ(value_at(block, 2), -8191.5f);  // yaw
  EXPECT_FLOAT_EQ(value_at(block, 4), 8191.5f);   // y

  h.port.set_flags(false);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 0u);
  EXPECT_EQ(h.opener->open_calls(), 1);
}

TEST(TrackirBlockPort, FailedBlockSaysSoOnceAndPosesGoOn) {
  PortHarness h;
  h.opener->set_failure("No space left on device (error 28)");
  h.port.set_flags(true);
  for (int i = 0; i < 10; ++i) h.port.send_pose(ViewPose{.heading = float(i)});
  // The heap block's recentre counter stays 0, which equals the seen value, so no recentre is
  // reported.
  EXPECT_FALSE(h.port.poll_recenter());
  EXPECT_EQ(h.port.slot().state(), TrackirBlockSlot::State::Heap);
  EXPECT_EQ(word_at(h.port.slot().block(), trackir_offset::kFrameCounter), 10u);
  EXPECT_EQ(h.opener->open_calls(), 1);
  EXPECT_THAT(h.lines, testing::ElementsAre("[trackir] could not create the shared memory (No "
                                            "space left on device (error 28)); games will not "
                                            "see the pose"));
}

}  // namespace
}  // namespace talvor
