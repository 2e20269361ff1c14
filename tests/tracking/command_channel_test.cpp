/*
 * Tests for the tracker command channel: commands come out in the order they were sent, and an
 * empty channel reads as None rather than blocking or failing. Sending gives back an empty
 * optional on delivery and the command itself when no receiver is left. Copies of a sender feed
 * the same queue, and each sender's own order holds under concurrent sending.
 */
#include "tracking/command_channel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace talvor {
namespace {

TEST(TrackerCommandChannel, FirstInFirstOutAndNoneWhenEmpty) {
  auto [tx, rx] = make_tracker_command_channel();
  EXPECT_EQ(tracker_command_try_recv(rx).kind, TrackerCommand::Kind::None);
  // An empty optional means the command was queued.
  EXPECT_FALSE(send_tracker_command(tx, TrackerCommand::toggle()));
  EXPECT_FALSE(send_tracker_command(tx, TrackerCommand::set_glance(true)));
  EXPECT_FALSE(send_tracker_command(tx, TrackerCommand::move_view(ViewPose{1, 2, 3, 4, 5, 6}, 0.6)));
  EXPECT_EQ(tracker_command_try_recv(rx).kind, TrackerCommand::Kind::Toggle);
  const TrackerCommand glance = tracker_command_try_recv(rx);
  EXPECT_EQ(glance.kind, TrackerCommand::Kind::SetGlance);
  EXPECT_TRUE(glance.glance);
  const TrackerCommand move = tracker_command_try_recv(rx);
  EXPECT_EQ(move.kind, TrackerCommand::Kind::MoveView);
  EXPECT_EQ(move.view.z, 6.0f);
  EXPECT_EQ(move.duration, 0.6);
  // A drained channel keeps answering with the same kind as at the start, 255 as an integer.
  EXPECT_EQ(static_cast<int>(tracker_command_try_recv(rx).kind), 255);
}

TEST(TrackerCommandChannel, SendersGoneReadsAsEmpty) {
  auto [tx, rx] = make_tracker_command_channel();
  {
    TrackerCommandSender copy = tx;
    EXPECT_FALSE(send_tracker_command(copy, TrackerCommand::stop()));
  }
  { auto gone = std::move(tx); }
  EXPECT_EQ(tracker_command_try_recv(rx).kind, TrackerCommand::Kind::Stop);
  EXPECT_EQ(tracker_command_try_recv(rx).kind, TrackerCommand::Kind::None);
}

TEST(TrackerCommandChannel, ACommandForAGoneReceiverComesBack) {
  auto [tx, rx] = make_tracker_command_channel();
  { auto gone = std::move(rx); }
  TrackerConfig config;
  config.camera_name = "cam";
  // With the receiver gone, the command comes back whole, configuration included.
  const auto back = send_tracker_command(tx, TrackerCommand::configure(config));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, TrackerCommand::Kind::Configure);
  ASSERT_TRUE(back->config);
  EXPECT_EQ(back->config->camera_name, "cam");
}

TEST(TrackerCommandChannel, EachSendersOrderSurvivesConcurrentSending) {
  auto [tx, rx] = make_tracker_command_channel();
  constexpr int kPerSender = 2000;
  std::vector<std::thread> senders;
  for (int id = 0; id < 3; ++id) {
    // Each thread holds its own copy of the sender.
    senders.emplace_back([tx = tx, id] {
      for (int i = 0; i < kPerSender; ++i) {
        (void)send_tracker_command(tx, TrackerCommand::move_view(ViewPose{float(id), float(i)}, 0));
      }
    });
  }
  int next[3] = {0, 0, 0};
  int received = 0;
  // Polling spins on None, which here only means nothing has arrived yet. Heading carries the
  // sender's id and pitch its sequence number, so only each sender's own order is checked, not how
  // the senders interleave.
  while (received < 3 * kPerSender) {
    const TrackerCommand c = tracker_command_try_recv(rx);
    if (c.kind == TrackerCommand::Kind::None) continue;
    const int id = static_cast<int>(c.view.heading);
    ASSERT_EQ(static_cast<int>(c.view.pitch), next[id]);
    ++next[id];
    ++received;
  }
  for (auto& t : senders) t.join();
}

}  // namespace
}  // namespace talvor
