#include "tracking/view_anchoring.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tracker_fakes.h"

namespace talvor {
namespace {

using testing::TrackerRig;

TEST(ViewAnchoring, BaseViewNeedsThreeConfirmingReads) {
  TrackerRig rig;
  auto& s = rig.tracker->state();
  const ViewPose base{10, 0, 0, 0, 0.5f, 0};
  s.base_candidate = base;
  s.base_retries = 60;
  rig.pilots_head->view = base;
  tracker_capture_base_view(*rig.tracker);
  tracker_capture_base_view(*rig.tracker);
  EXPECT_EQ(s.stable_reads, 2u);
  rig.pilots_head->view = ViewPose{10.1f, 0, 0, 0, 0.5f, 0};  // differs: count restarts, one retry used
  tracker_capture_base_view(*rig.tracker);
  EXPECT_EQ(s.stable_reads, 0u);
  EXPECT_EQ(s.base_retries, 59u);
  rig.pilots_head->view = ViewPose{10.04f, 0.04f, 0, 0.0019f, 0.5f, 0};  // within the bands
  for (int i = 0; i < 2; ++i) tracker_capture_base_view(*rig.tracker);
  EXPECT_TRUE(s.base_candidate.has_value());
  tracker_capture_base_view(*rig.tracker);
  EXPECT_FALSE(s.base_candidate.has_value());
  EXPECT_EQ(s.base_retries, 0u);
  EXPECT_EQ(s.base_view.heading, 10.04f) << "the confirming read becomes the base";
  ASSERT_TRUE(s.last_sent);
  EXPECT_EQ(s.last_sent->heading, 10.04f);
}

TEST(ViewAnchoring, NoAnswerAndZeroReads) {
  TrackerRig rig;
  auto& s = rig.tracker->state();
  s.base_retries = 5;
  rig.pilots_head->view.reset();
  tracker_capture_base_view(*rig.tracker);
  EXPECT_EQ(s.base_retries, 5u) << "no answer uses no retry";
  rig.pilots_head->view = ViewPose{0.0009f, 0, 0, 0, 0, -0.0009f};
  tracker_capture_base_view(*rig.tracker);
  EXPECT_EQ(s.base_retries, 4u);
  EXPECT_EQ(s.base_view.heading, 0.0f);
}

TEST(ViewAnchoring, RebaseAndRecenter) {
  TrackerRig rig;
  auto& s = rig.tracker->state();
  rig.output->trackir = true;
  tracker_rebase(*rig.tracker, ViewPose{5, 0, 0, 0, 0, 0}, 1.0);
  EXPECT_TRUE(rig.output->poses.empty()) << "zero-base output: no rebase";
  tracker_recenter(*rig.tracker, 1.0);
  ASSERT_EQ(rig.output->poses.size(), 1u);
  EXPECT_EQ(rig.output->poses[0].heading, 0.0f);
  EXPECT_TRUE(s.mapping.suppress_zero);

  rig.output->trackir = false;
  s.running = true;
  s.paused = true;
  tracker_rebase(*rig.tracker, ViewPose{5, 1, 0, 0, 0.4f, 0}, 2.0);
  EXPECT_EQ(s.base_view.heading, 5.0f);
  EXPECT_FALSE(s.paused) << "a rebase also resumes";
  EXPECT_TRUE(s.settle_until.armed);
  EXPECT_DOUBLE_EQ(s.settle_until.time, 2.15);
  EXPECT_DOUBLE_EQ(s.glance_delay_until.time, 2.25);
  EXPECT_EQ(rig.output->poses.back().heading, 5.0f);

  // Direct recentre before the base is ready reads the view; no answer, nothing.
  s.base_ready = false;
  rig.pilots_head->view.reset();
  size_t sent = rig.output->poses.size();
  tracker_recenter(*rig.tracker, 3.0);
  EXPECT_EQ(rig.output->poses.size(), sent);
  rig.pilots_head->view = ViewPose{7, 0, 0, 0, 0, 0};
  tracker_recenter(*rig.tracker, 3.0);
  EXPECT_EQ(rig.output->poses.back().heading, 7.0f);
}

TEST(ViewAnchoring, AutoCentreAfterTheDwell) {
  TrackerRig rig;
  auto& p = rig.tracker->state().params;
  p.ac_angle = 0.7f;
  p.ac_pos = 0.0025f;
  p.ac_dwell = 1.0f;
  MappedPose inside{1, 0.6f, -0.6f, 0.1f, 0.002f, 0, -0.002f};
  MappedPose outside = inside;
  outside.yaw = 0.7f;
  EXPECT_FALSE(auto_center_due(*rig.tracker, inside, 10.0));
  EXPECT_FALSE(auto_center_due(*rig.tracker, inside, 10.9));
  EXPECT_TRUE(auto_center_due(*rig.tracker, inside, 11.0));
  EXPECT_FALSE(auto_center_due(*rig.tracker, outside, 11.1));
  EXPECT_FALSE(auto_center_due(*rig.tracker, inside, 11.2)) << "leaving the bands disarmed the timer";
}

TEST(ViewAnchoring, LerpTakesTheShortWayRound) {
  ViewPose a{350, -10, 350, 0, 0, 0}, b{10, 10, 10, 1, 2, 3};
  auto mid = view_pose_lerp(a, b, 0.5);
  EXPECT_NEAR(std::fmod(mid.heading + 360.0f, 360.0f), 0.0f, 1e-4);
  EXPECT_NEAR(mid.pitch, 0.0f, 1e-5);
  EXPECT_NEAR(mid.y, 1.0f, 1e-6);
  for (int i = 0; i <= 100; ++i) {
    float h = view_pose_lerp(a, b, i / 100.0).heading;
    EXPECT_TRUE(h >= 350.0f || h <= 10.0f) << "never through 180: " << h;
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 360.0f);
  }
  // Just short of the midpoint the heading lies a hair below 360: it must not round up to 360.
  float near_mid = view_pose_lerp(a, b, 0.4999999).heading;
  EXPECT_GE(near_mid, 0.0f);
  EXPECT_LT(near_mid, 360.0f);
  EXPECT_FLOAT_EQ(view_pose_lerp(a, b, 0.25).pitch, -10 + 20 * 4 * 0.25f * 0.25f * 0.25f);
  EXPECT_FLOAT_EQ(view_pose_lerp(a, b, 2.0).x, 1.0f);
}

TEST(ViewAnchoring, GlideOfZeroDurationAndItsLastTick) {
  TrackerRig rig;
  auto& s = rig.tracker->state();
  rig.pilots_head->view = ViewPose{0, 0, 0, 0, 0, 0};
  tracker_glide_start(*rig.tracker, ViewPose{20, 0, 0, 0, 0, 0}, 0.0, false, 1.0);
  EXPECT_DOUBLE_EQ(s.glide.duration, 0.05);
  tracker_glide_advance(*rig.tracker, 1.025);
  EXPECT_EQ(rig.pilots_head->writes.size(), 1u);
  EXPECT_NEAR(rig.pilots_head->writes[0].heading, 10.0f, 1e-4);
  tracker_glide_advance(*rig.tracker, 1.06);
  ASSERT_EQ(rig.pilots_head->writes.size(), 3u) << "the target twice in the last tick";
  EXPECT_EQ(rig.pilots_head->writes[1].heading, 20.0f);
  EXPECT_EQ(rig.pilots_head->writes[2].heading, 20.0f);
  EXPECT_EQ(s.glide.mode, GlideMode::None);

  // Unreadable start view: it jumps to the target; with a rebase at its end.
  rig.pilots_head->view.reset();
  tracker_glide_start(*rig.tracker, ViewPose{30, 0, 0, 0, 0, 0}, 1.0, true, 2.0);
  tracker_glide_advance(*rig.tracker, 3.5);
  EXPECT_EQ(rig.pilots_head->writes.back().heading, 30.0f);
  EXPECT_EQ(s.base_view.heading, 30.0f);
}

}  // namespace
}  // namespace talvor
