// The tracking callbacks: commands on the tracker's channel, the intervention
// on its grid for the mode in force, and the one-time hints.
#include <gmock/gmock.h>

#include <thread>

#include "handler_rig.h"
#include "main/tracking_callbacks.h"
#include "main/ui_settings.h"

namespace talvor {
namespace {

using test::HandlerRig;
using test::Kind;
using testing::ElementsAre;

TEST(Intervention, SnapsToTheGridWithinItsRange) {
  struct Case {
    float in;
    float out;
  };
  for (const Case& c : std::vector<Case>{
           {1.05f, 1.05f}, {1.08f, 1.1f}, {1.074f, 1.05f}, {1.076f, 1.1f}, {0.425f, 0.45f}, {0.41f, 0.4f},
           {2.05f, 2.0f}, {7.0f, 2.0f}, {0.35f, 0.4f}, {-3.0f, 0.4f}, {0.4f, 0.4f}, {2.0f, 2.0f}}) {
    SCOPED_TRACE(c.in);
    EXPECT_NEAR(intervention_snap(c.in), c.out, 1e-6f);
  }
  // The ends are the ends exactly.
  EXPECT_EQ(intervention_snap(9.0f), 2.0f);
  EXPECT_EQ(intervention_snap(0.0f), 0.4f);
  // Half way between two points goes up (the value sits just above 1.075).
  EXPECT_NEAR(intervention_snap(1.0750001f), 1.1f, 1e-6f);
}

TEST(Intervention, StepsMoveTheValueOfTheModeInForce) {
  HandlerRig rig;
  AppState& s = rig.state();
  s.set_preset_name(QStringLiteral("GA"));

  // Tracking mode.
  s.intervention_step(+1);
  EXPECT_NEAR(s.intervention(), 1.05f, 1e-6f);
  EXPECT_EQ(s.glance_sensitivity(), 1.0f);
  EXPECT_EQ(rig.command_kinds(), (std::vector<Kind>{Kind::Configure, Kind::Configure}));
  EXPECT_EQ(rig.snapshots().size(), 1u);

  // Glance mode.
  s.set_glance_active(true);
  s.intervention_step(-1);
  EXPECT_NEAR(s.glance_sensitivity(), 0.95f, 1e-6f);
  EXPECT_NEAR(s.intervention(), 1.05f, 1e-6f);
  const std::vector<TrackerCommand> sent = rig.commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NEAR(sent[1].config->mapping.glance_sensitivity, 0.95f, 1e-6f);
  s.intervention_reset();
  EXPECT_EQ(s.glance_sensitivity(), 1.0f);
  EXPECT_NEAR(s.intervention(), 1.05f, 1e-6f);
  s.set_glance_active(false);
  s.intervention_reset();
  EXPECT_EQ(s.intervention(), 1.0f);
  (void)rig.commands();
  (void)rig.snapshots();

  // At the top every further step changes nothing, yet resends and commits.
  s.set_intervention(1.5f);
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    s.intervention_step(+1);
    EXPECT_EQ(rig.command_kinds(), (std::vector<Kind>{Kind::Configure, Kind::Configure}));
    EXPECT_EQ(rig.snapshots().size(), 1u);
  }
  EXPECT_EQ(s.intervention(), 2.0f);
  s.set_intervention(0.4f);
  s.intervention_step(-1);
  EXPECT_EQ(s.intervention(), 0.4f);
  EXPECT_EQ(s.preset_name(), QStringLiteral("GA")) << "the intervention never makes the preset \"User\"";
}

TEST(TrackingCallbacks, EachSendsItsCommands) {
  struct Case {
    const char* callback;
    std::function<void(AppState&)> fire;
    std::vector<Kind> sent;
  };
  const std::vector<Case> cases = {
      {"start_pause_toggle", [](AppState& s) { s.start_pause_toggle(); }, {Kind::Toggle}},
      {"tracking_recenter", [](AppState& s) { s.tracking_recenter(); }, {Kind::Recenter}},
      {"tracking_rebase", [](AppState& s) { s.tracking_rebase(); }, {Kind::Rebase}},
      {"home_refresh_camera", [](AppState& s) { s.home_refresh_camera(); }, {Kind::RestartCamera}},
  };
  HandlerRig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    c.fire(rig.state());
    EXPECT_EQ(rig.command_kinds(), c.sent);
  }
  EXPECT_TRUE(rig.snapshots().empty());
}

TEST(TrackingCallbacks, GlanceTogglesAndStopTurnsItOff) {
  HandlerRig rig;
  AppState& s = rig.state();
  auto glance_sent = [&] {
    std::vector<std::pair<Kind, bool>> out;
    for (const TrackerCommand& c : rig.commands()) out.emplace_back(c.kind, c.glance);
    return out;
  };

  s.glance_toggle();
  EXPECT_TRUE(s.glance_active());
  s.glance_toggle();
  EXPECT_FALSE(s.glance_active());
  EXPECT_THAT(glance_sent(), ElementsAre(std::pair{Kind::SetGlance, true}, std::pair{Kind::SetGlance, false}));

  s.glance_toggle();
  s.tracking_stop();
  EXPECT_FALSE(s.glance_active());
  EXPECT_THAT(glance_sent(), ElementsAre(std::pair{Kind::SetGlance, true}, std::pair{Kind::Stop, false},
                                         std::pair{Kind::SetGlance, false}));
  EXPECT_TRUE(rig.snapshots().empty());
}

TEST(TrackingCallbacks, OffTheUiThreadOnlyTheCommandsGo) {
  HandlerRig rig;
  AppState& s = rig.state();
  s.set_glance_active(true);
  const Saved before = settings_from_ui(s);
  std::thread([&] {
    s.start_pause_toggle();
    s.tracking_stop();
    s.tracking_recenter();
    s.tracking_rebase();
    s.home_refresh_camera();
    s.glance_toggle();
    s.intervention_step(+1);
    s.intervention_reset();
    s.xcamera_hint_dismissed();
    s.dial_hint_seen();
  }).join();
  EXPECT_EQ(rig.command_kinds(), (std::vector<Kind>{Kind::Toggle, Kind::Stop, Kind::SetGlance, Kind::Recenter,
                                                    Kind::Rebase, Kind::RestartCamera}));
  EXPECT_TRUE(s.glance_active()) << "the window is left alone";
  EXPECT_EQ(settings_from_ui(s), before);
  EXPECT_TRUE(rig.snapshots().empty());
}

TEST(TrackingCallbacks, SentAfterTheTrackerEndedAreDropped) {
  HandlerRig rig;
  rig.rig.tracker.reset();  // the tracker thread is gone
  AppState& s = rig.state();
  s.start_pause_toggle();
  s.tracking_stop();
  s.intervention_step(+1);
  EXPECT_FALSE(s.glance_active());
  EXPECT_NEAR(s.intervention(), 1.05f, 1e-6f);
  EXPECT_EQ(rig.snapshots().size(), 1u) << "the commit still happens";
}

TEST(Hints, DismissedOnceAndSaved) {
  HandlerRig rig;
  AppState& s = rig.state();
  s.set_xcamera_hint_visible(true);

  s.dial_hint_seen();
  EXPECT_TRUE(s.dial_hint_shown());
  std::vector<Saved> snaps = rig.snapshots();
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_TRUE(snaps[0].dial_hint_shown);
  EXPECT_FALSE(snaps[0].xcamera_hint_shown);

  s.xcamera_hint_dismissed();
  EXPECT_TRUE(s.xcamera_hint_shown());
  EXPECT_FALSE(s.xcamera_hint_visible());
  snaps = rig.snapshots();
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_TRUE(snaps[0].xcamera_hint_shown);
  EXPECT_TRUE(rig.commands().empty());
}

}  // namespace
}  // namespace talvor
