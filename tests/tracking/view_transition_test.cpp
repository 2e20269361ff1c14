#include "tracking/view_transition.h"

#include <gtest/gtest.h>

namespace talvor {
namespace {

TEST(ViewTransition, LinearAndEasedPointsOfAMove) {
  for (const bool ease : {false, true}) {
    ViewTransition t;
    t.smooth = true;
    t.ease = ease;
    transition_set(t, ViewPose{});
    EXPECT_FALSE(transition_retarget(t, ViewPose{10.0f}, 0.25, 1.0));
    const auto p = transition_sample(t, 1.0625);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->heading, ease ? 1.5625f : 2.5f, 1e-5f);
    // Finished moves keep giving their target.
    EXPECT_EQ(transition_sample(t, 2.0)->heading, 10.0f);
    EXPECT_EQ(transition_sample(t, 3.0)->heading, 10.0f);
  }
}

TEST(ViewTransition, RetargetStartsFromWhereTheMoveStands) {
  ViewTransition t;
  t.smooth = true;
  transition_set(t, ViewPose{});
  (void)transition_retarget(t, ViewPose{10.0f}, 1.0, 0.0);
  (void)transition_retarget(t, ViewPose{-10.0f}, 1.0, 0.5);
  EXPECT_EQ(t.from.heading, 5.0f);
  EXPECT_NEAR(transition_sample(t, 1.0)->heading, -2.5f, 1e-5f);
}

TEST(ViewTransition, IdleGivesNothingAndInstantHandsTheTargetBack) {
  ViewTransition t;
  transition_set(t, ViewPose{1.0f});
  EXPECT_FALSE(transition_sample(t, 5.0));
  const auto now = transition_retarget(t, ViewPose{7.0f}, 0.25, 5.0);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->heading, 7.0f);
  EXPECT_FALSE(transition_sample(t, 5.1)) << "start = end: nothing running";
}

TEST(ViewTransition, ZeroDurationHandsTheTargetOutAtOnce) {
  for (const double duration : {0.0, -1.0}) {
    ViewTransition t;
    t.smooth = true;
    transition_set(t, ViewPose{});
    const auto now = transition_retarget(t, ViewPose{3.0f}, duration, 1.0);
    ASSERT_TRUE(now) << duration;
    EXPECT_EQ(now->heading, 3.0f);
  }
}

TEST(OutputChangeExceeds, StrictlyGreaterThanTheBands) {
  const ViewPose a{};
  EXPECT_FALSE(output_change_exceeds(a, ViewPose{0.035f, 0.035f, 0.035f}, 0.035f, 0.001f));
  EXPECT_TRUE(output_change_exceeds(a, ViewPose{0, 0, 0.036f}, 0.035f, 0.001f));
  EXPECT_FALSE(output_change_exceeds(a, ViewPose{0, 0, 0, 0.001f, 0.001f, 0.001f}, 0.035f, 0.001f));
  EXPECT_TRUE(output_change_exceeds(a, ViewPose{0, 0, 0, 0, 0, -0.0011f}, 0.035f, 0.001f));
}

}  // namespace
}  // namespace talvor
