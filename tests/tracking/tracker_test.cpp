#include "tracking/tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "tracker_fakes.h"
#include "tracking/quat.h"

namespace talvor {
namespace {

using testing::TrackerRig;

const std::map<std::string, std::string> kSimulated{{"TLVR_SIMULATED", ""}};

// Distinct countdown texts in the order they were shown.
std::vector<std::string> countdown_texts(const TrackerRig& rig) {
  std::vector<std::string> texts;
  for (const TrackerStatus& s : rig.statuses) {
    if (s.countdown_text.empty()) continue;
    if (texts.empty() || texts.back() != s.countdown_text) texts.push_back(s.countdown_text);
  }
  return texts;
}

void face_at(FaceSample& s, float yaw_rad) {
  s.kind = 1;
  s.has_face = 1;
  s.low_confidence = 0;
  s.rotation = quat_axis_angle(0, 1, 0, yaw_rad);
  s.translation = Vec3{};
}

void no_face(FaceSample& s) {
  s.kind = 0;
  s.has_face = 0;
  s.rotation = Quat{};
  s.translation = Vec3{};
}

TEST(Tracker, ThreadStartReadsTheSimulatedFlagOnceAndStartsTheViewPoller) {
  struct Case {
    std::map<std::string, std::string> env;
    bool simulated;
  };
  for (const Case& c : {Case{{}, false}, Case{{{"TLVR_SIMULATED", ""}}, true},
                        Case{{{"TLVR_SIMULATED", "0"}}, true}}) {
    TrackerRig rig(c.env);
    rig.run_for(0.5);
    EXPECT_EQ(rig.state().simulated, c.simulated);
    EXPECT_EQ(std::count(rig.env_reads.begin(), rig.env_reads.end(), "TLVR_SIMULATED"), 1);
    EXPECT_EQ(rig.simulator->pollers, 1);
    ASSERT_TRUE(rig.simulator->external_view);
    EXPECT_FALSE(rig.simulator->external_view->load());
  }
}

TEST(Tracker, SimulatedStartWithZeroBaseOutputCountsDownThenSendsPoses) {
  TrackerRig rig(kSimulated);
  rig.output->trackir = true;
  rig.run_for(0.1);
  rig.send(TrackerCommand::toggle());
  rig.run_for(0.05);
  EXPECT_TRUE(rig.state().readying);
  EXPECT_TRUE(rig.last_status().readying);
  EXPECT_FALSE(rig.last_status().running);
  EXPECT_TRUE(rig.camera->running) << "the camera runs while readying";

  ASSERT_TRUE(rig.run_until([&] { return !rig.output->poses.empty(); }, 5.0));
  const std::vector<std::string> texts = countdown_texts(rig);
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(texts[0], "3");
  EXPECT_EQ(texts[1], "2");
  EXPECT_EQ(texts[2], "1");
  const std::regex tenths(R"(\d\.\d)");
  size_t i = 3;
  for (; i < texts.size() && texts[i] != "HOLD"; ++i) {
    EXPECT_TRUE(std::regex_match(texts[i], tenths)) << texts[i];
    if (i > 3) {
      EXPECT_LT(std::stod(texts[i]), std::stod(texts[i - 1]));
    }
  }
  EXPECT_GT(i, 6u) << "several tenths are shown";
  EXPECT_TRUE(rig.trackir->opened);
  EXPECT_THAT(rig.trackir->flags, ::testing::ElementsAre(true));

  rig.run_for(1.0);
  const TrackerStatus& running = rig.last_status();
  EXPECT_TRUE(running.running);
  EXPECT_FALSE(running.readying);
  EXPECT_TRUE(running.countdown_text.empty());
  EXPECT_EQ(running.countdown_progress, 0.0f);
  EXPECT_GT(rig.output->poses.size(), 30u);
  EXPECT_NE(running.pose_yaw, 0.0f);

  rig.send(TrackerCommand::stop());
  rig.run_for(0.1);
  EXPECT_FALSE(rig.last_status().running);
  EXPECT_FALSE(rig.last_status().readying);
  EXPECT_THAT(rig.trackir->flags, ::testing::ElementsAre(true, false));
  EXPECT_FALSE(rig.camera->running);
  const size_t sent = rig.output->poses.size();
  rig.run_for(0.5);
  EXPECT_EQ(rig.output->poses.size(), sent) << "nothing is sent after a stop";
  EXPECT_TRUE(rig.pilots_head->writes.empty()) << "zero-base output puts back no view";
}

TEST(Tracker, ToggleDuringTheCountdownCancelsItAndASecondStartsAFreshOne) {
  TrackerRig rig(kSimulated);
  rig.output->trackir = true;
  rig.send(TrackerCommand::toggle());
  rig.run_for(1.0);
  rig.send(TrackerCommand::toggle());
  rig.run_for(0.05);
  EXPECT_FALSE(rig.last_status().readying);
  EXPECT_FALSE(rig.state().countdown.armed);
  rig.run_for(3.0);
  EXPECT_FALSE(rig.state().running) << "the cancelled countdown never ends in a start";
  rig.send(TrackerCommand::toggle());
  rig.run_for(0.05);
  const double started = rig.clock->t;
  EXPECT_EQ(rig.last_status().countdown_text, "3");
  ASSERT_TRUE(rig.run_until([&] { return rig.state().running; }));
  EXPECT_GE(rig.clock->t - started, 2.9);
}

TEST(Tracker, HoldIsShownFromTheCountdownsEndUntilTheFirstFace) {
  TrackerRig rig;
  rig.output->trackir = true;
  bool face = false;
  rig.camera->on_read = [&](FaceSample& s) {
    if (face) {
      face_at(s, 0.0f);
    } else {
      no_face(s);
    }
  };
  rig.send(TrackerCommand::toggle());
  ASSERT_TRUE(rig.run_until([&] { return rig.state().running; }));
  rig.run_for(0.5);
  EXPECT_TRUE(rig.last_status().running);
  EXPECT_TRUE(rig.last_status().readying);
  EXPECT_EQ(rig.last_status().countdown_text, "HOLD");
  EXPECT_EQ(rig.last_status().countdown_progress, 1.0f);
  face = true;
  rig.run_for(0.1);
  EXPECT_FALSE(rig.last_status().readying);
  EXPECT_EQ(rig.last_status().countdown_text, "");
}

TEST(Tracker, DirectOutputWithoutAViewCancelsTheStartAfter61Reads) {
  // No answer at all, and an answer of six near-zero values, both count as none.
  for (const std::optional<ViewPose> answer :
       {std::optional<ViewPose>{}, std::optional<ViewPose>{ViewPose{0.0009f, 0, 0, 0, -0.0005f, 0}}}) {
    TrackerRig rig;
    rig.pilots_head->view = answer;
    rig.send(TrackerCommand::toggle());
    rig.run_for(3.0);
    EXPECT_TRUE(rig.pilots_head->read_times.empty()) << "no read before the countdown ends";
    rig.run_for(5.0);
    const std::vector<double>& reads = rig.pilots_head->read_times;
    ASSERT_EQ(reads.size(), 61u);
    for (size_t i = 1; i < reads.size(); ++i) EXPECT_GE(reads[i] - reads[i - 1], 0.05 - 1e-9) << i;
    EXPECT_THAT(rig.stderr_lines, ::testing::ElementsAre(
                                      "[tracker] could not read the view from X-Plane; start cancelled\n"));
    EXPECT_FALSE(rig.last_status().readying);
    EXPECT_FALSE(rig.last_status().running);
    EXPECT_FALSE(rig.camera->running);
  }
}

TEST(Tracker, DirectOutputStartTakesTheViewAndStopPutsItBack) {
  TrackerRig rig(kSimulated);
  const ViewPose view{10.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f};
  rig.pilots_head->view = view;
  rig.send(TrackerCommand::toggle());
  ASSERT_TRUE(rig.run_until([&] { return rig.state().running; }));
  EXPECT_EQ(rig.pilots_head->read_times.size(), 1u);
  ASSERT_TRUE(rig.state().initial_view);
  EXPECT_EQ(rig.state().initial_view->heading, 10.0f);
  EXPECT_TRUE(rig.trackir->flags.empty()) << "no TrackIR switch with direct output";
  rig.run_for(0.5);
  rig.send(TrackerCommand::stop());
  rig.run_for(0.05);
  ASSERT_EQ(rig.pilots_head->writes.size(), 1u);
  EXPECT_EQ(rig.pilots_head->writes[0].heading, 10.0f);
  EXPECT_EQ(rig.pilots_head->writes[0].y, 0.5f);
  EXPECT_FALSE(rig.state().initial_view);
}

TEST(Tracker, VEreduvIsSwitchedWithStartPauseResumeAndStop) {
  TrackerRig rig(kSimulated);
  rig.output->xcamera = true;
  rig.send(TrackerCommand::toggle());
  ASSERT_TRUE(rig.run_until([&] { return rig.state().running && !rig.state().begun; }));
  rig.send(TrackerCommand::toggle());  // pause
  rig.run_for(0.05);
  EXPECT_TRUE(rig.last_status().paused);
  rig.send(TrackerCommand::toggle());  // resume
  rig.run_for(0.05);
  EXPECT_FALSE(rig.last_status().paused);
  rig.send(TrackerCommand::stop());
  rig.run_for(0.05);
  EXPECT_THAT(rig.output->xcamera_switches, ::testing::ElementsAre(true, false, true, false));
  EXPECT_TRUE(rig.trackir->flags.empty());
}

TEST(Tracker, PauseFreezesTheOutputAndToggleWhileBegunStops) {
  TrackerRig rig(kSimulated);
  rig.output->trackir = true;
  rig.send(TrackerCommand::toggle());
  ASSERT_TRUE(rig.run_until([&] { return rig.state().running; }));
  ASSERT_TRUE(rig.state().begun);
  rig.send(TrackerCommand::toggle());  // still begun: this stops
  rig.run_for(0.05);
  EXPECT_FALSE(rig.state().running);

  rig.send(TrackerCommand::toggle());
  ASSERT_TRUE(rig.run_until([&] { return rig.output->poses.size() > 10; }));
  rig.send(TrackerCommand::toggle());
  rig.run_for(0.05);
  EXPECT_TRUE(rig.last_status().paused);
  EXPECT_TRUE(rig.last_status().running);
  EXPECT_FALSE(rig.last_status().face_warning);
  const size_t sent = rig.output->poses.size();
  rig.run_for(1.0);
  EXPECT_EQ(rig.output->poses.size(), sent);
  rig.send(TrackerCommand::toggle());
  rig.run_for(0.5);
  EXPECT_GT(rig.output->poses.size(), sent);
  EXPECT_THAT(rig.trackir->flags, ::testing::ElementsAre(true, false, true, false, true));
}

TEST(Tracker, FixedRateWithTargetZeroSendsOnePoseASecond) {
  TrackerRig rig(kSimulated);
  rig.output->trackir = true;
  TrackerConfig config;
  config.fixed_rate = 1;
  config.target_fps = 0.0f;
  rig.send(TrackerCommand::configure(config));
  rig.send(TrackerCommand::toggle());
  ASSERT_TRUE(rig.run_until([&] { return !rig.output->poses.empty(); }));
  rig.run_for(4.0);
  const std::vector<double>& times = rig.output->send_times;
  ASSERT_GE(times.size(), 4u);
  ASSERT_LE(times.size(), 6u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 1.0 - 1e-9);
}

// The view where a head turn out and back to the centre leaves it, with
// transitions off: the head turns 0.3 rad in 0.3 s, stays 0.3 s, comes back
// in 0.25 s and then holds still for 3 s.
ViewPose view_after_turn_and_back(std::uint32_t fixed_rate, float target_fps) {
  TrackerRig rig;
  rig.output->trackir = true;
  TrackerConfig config;
  config.fixed_rate = fixed_rate;
  config.target_fps = target_fps;
  config.mapping.instant_transitions = 1;
  rig.send(TrackerCommand::configure(config));
  double turn_start = -1.0;
  rig.camera->on_read = [&](FaceSample& s) {
    double yaw = 0.0;
    if (turn_start >= 0.0) {
      const double u = rig.clock->t - turn_start;
      yaw = u < 0.3 ? u : (u < 0.6 ? 0.3 : std::max(0.0, 0.3 - (u - 0.6) / 0.25 * 0.3));
    }
    face_at(s, static_cast<float>(yaw));
    ++rig.camera->frames;
  };
  rig.send(TrackerCommand::toggle());
  EXPECT_TRUE(rig.run_until([&] { return rig.state().running && !rig.state().begun; }));
  rig.run_for(1.0);
  turn_start = rig.clock->t;
  rig.run_for(4.0);
  EXPECT_FALSE(rig.output->poses.empty());
  return rig.output->poses.empty() ? ViewPose{} : rig.output->poses.back();
}

TEST(Tracker, FixedRateDelaysAnImmediatePoseButDoesNotLoseIt) {
  const ViewPose unlimited = view_after_turn_and_back(0, 30.0f);
  EXPECT_NEAR(unlimited.heading, 2.0f, 1e-3f) << "the yaw dead zone's backlash";
  for (const float fps : {2.0f, 10.0f}) {
    SCOPED_TRACE(fps);
    const ViewPose limited = view_after_turn_and_back(1, fps);
    EXPECT_FLOAT_EQ(limited.heading, unlimited.heading);
    EXPECT_FLOAT_EQ(limited.pitch, unlimited.pitch);
  }
}

TEST(Tracker, ConfigureReachesTheCameraAndTheMapping) {
  TrackerRig rig;
  TrackerConfig config;
  config.camera_name = "Desk cam";
  config.camera_resolution = 1;
  config.mapping.sens_yaw = 33.0f;
  config.mapping.transition_speed = 0.4f;
  config.mapping.instant_transitions = 1;
  config.auto_pause = 1;
  config.auto_pause_delay = 12.5;
  rig.send(TrackerCommand::configure(config));
  rig.send(TrackerCommand::restart_camera());
  rig.run_for(0.02);
  EXPECT_THAT(rig.camera->calls, ::testing::ElementsAre("camera Desk cam", "resolution 1", "restart"));
  EXPECT_EQ(rig.state().params.sens_yaw, 33.0f);
  EXPECT_EQ(rig.state().transition_seconds, 0.4f);
  EXPECT_FALSE(rig.state().transition.smooth);
  EXPECT_TRUE(rig.state().auto_pause);
  EXPECT_EQ(rig.state().auto_pause_delay, 12.5);
  rig.send(TrackerCommand::set_glance(true));
  rig.run_for(0.02);
  EXPECT_TRUE(rig.state().glance_requested);
}

TEST(Tracker, DebugLineOnceASecondOnlyWhileTheVariableIsSet) {
  TrackerRig rig({{"TLVR_SIMULATED", ""}, {"TLVR_DEBUG", "1"}});
  rig.run_for(3.5);
  ASSERT_EQ(rig.stderr_lines.size(), 3u);
  const std::regex line(
      R"(\[engine\] running=false paused=false readying=false fed=(\d+) frames/s )"
      R"(status=Unavailable ypr=\[-?\d+\.\d+, -?\d+\.\d+, -?\d+\.\d+\] )"
      R"(pos=\[-?\d+\.\d+, -?\d+\.\d+, -?\d+\.\d+\] external=false\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(rig.stderr_lines[1], m, line)) << rig.stderr_lines[1];
  EXPECT_NEAR(std::stoi(m[1]), 62, 1) << "the simulated head feeds every tick";
  // Read anew every second: switched off, the lines stop.
  rig.env.erase("TLVR_DEBUG");
  rig.run_for(2.0);
  EXPECT_EQ(rig.stderr_lines.size(), 3u);

  TrackerRig quiet(kSimulated);
  quiet.run_for(3.0);
  EXPECT_TRUE(quiet.stderr_lines.empty());
  EXPECT_GT(quiet.last_status().frames_per_second, 0u);
}

TEST(Tracker, StatusIsPostedEvery50Milliseconds) {
  TrackerRig rig;
  rig.run_for(1.0);
  // At most every 50 ms, on the 16 ms ticks: every fourth tick.
  ASSERT_GE(rig.statuses.size(), 15u);
  ASSERT_LE(rig.statuses.size(), 21u);
  for (size_t i = 1; i < rig.status_times.size(); ++i) {
    EXPECT_GE(rig.status_times[i] - rig.status_times[i - 1], 0.05 - 1e-9);
  }
  EXPECT_EQ(rig.last_status().camera_status, "camera: Fake");
}

TEST(Tracker, SilentCameraIsStalledAndAFacelessOneIsNot) {
  struct Case {
    const char* name;
    int frame_every;  // ticks per burst of decoded frames; 0 = none
    int burst;        // frames decoded between two ticks
    bool stalled;
    std::uint32_t fps;
  };
  for (const Case c : {Case{"silent", 0, 1, true, 0},
                       Case{"faceless at half the tick rate", 2, 1, false, 31},
                       Case{"several frames between two ticks feed one sample", 1, 3, false, 62}}) {
    SCOPED_TRACE(c.name);
    TrackerRig rig;
    rig.output->trackir = true;
    int reads = 0;
    rig.camera->on_read = [&](FaceSample& s) {
      no_face(s);
      if (c.frame_every && ++reads % c.frame_every == 0) rig.camera->frames += c.burst;
    };
    rig.send(TrackerCommand::toggle());
    rig.run_for(1.0);
    EXPECT_FALSE(rig.last_status().camera_stalled) << "not within 1.5 s of switching";
    rig.run_for(4.0);
    const TrackerStatus& status = rig.last_status();
    EXPECT_EQ(status.camera_stalled, c.stalled);
    if (c.stalled) {
      EXPECT_EQ(status.frames_per_second, 0u);
    } else {
      EXPECT_NEAR(status.frames_per_second, c.fps, 1);
    }
    EXPECT_TRUE(status.no_face);
    EXPECT_TRUE(status.face_warning);
  }
}

TEST(Tracker, AutoPauseTogglesOnceWhenTheFaceIsGoneAndAgainWhenItReturns) {
  TrackerRig rig;
  rig.output->trackir = true;
  TrackerConfig config;
  config.auto_pause = 1;
  config.auto_pause_delay = 2.0;
  rig.send(TrackerCommand::configure(config));
  bool face = true;
  rig.camera->on_read = [&](FaceSample& s) {
    if (face) {
      face_at(s, 0.1f);
    } else {
      no_face(s);
    }
    ++rig.camera->frames;
  };
  rig.send(TrackerCommand::toggle());
  ASSERT_TRUE(rig.run_until([&] { return rig.state().running && !rig.state().begun; }));
  face = false;
  const double lost = rig.clock->t;
  ASSERT_TRUE(rig.run_until([&] { return rig.simulator->pause_toggles == 1; }));
  EXPECT_GE(rig.clock->t - lost, 2.0 - 0.02);
  EXPECT_LE(rig.clock->t - lost, 2.6);
  rig.run_for(3.0);
  EXPECT_EQ(rig.simulator->pause_toggles, 1) << "one pause per absence";
  face = true;
  rig.run_for(0.02);
  EXPECT_EQ(rig.simulator->pause_toggles, 2) << "resumed in the tick that sees the face";
  face = false;
  rig.run_for(1.5);
  EXPECT_EQ(rig.simulator->pause_toggles, 2) << "a new absence waits the full delay";
  rig.run_for(1.5);
  EXPECT_EQ(rig.simulator->pause_toggles, 3);
  // Stopping forgets the mark without resuming the simulator.
  rig.send(TrackerCommand::stop());
  face = true;
  rig.run_for(0.5);
  EXPECT_EQ(rig.simulator->pause_toggles, 3);
}

TEST(Tracker, ExternalViewStopsTheMappingButNotTheStatus) {
  TrackerRig rig(kSimulated);
  rig.output->trackir = true;
  rig.send(TrackerCommand::toggle());
  ASSERT_TRUE(rig.run_until([&] { return rig.output->poses.size() > 5; }));
  rig.simulator->external_view->store(true);
  rig.run_for(0.5);  // the running transition settles
  const size_t sent = rig.output->poses.size();
  const float yaw = rig.last_status().pose_yaw;
  rig.run_for(1.0);
  // With transitions on the settled target is resent, but the target no longer moves.
  for (size_t i = sent; i < rig.output->poses.size(); ++i) {
    EXPECT_EQ(rig.output->poses[i].heading, rig.output->poses[sent - 1].heading);
  }
  EXPECT_EQ(rig.last_status().pose_yaw, yaw) << "the last pose is kept";
  const size_t statuses = rig.statuses.size();
  rig.run_for(0.5);
  EXPECT_GT(rig.statuses.size(), statuses);
}

TEST(Tracker, RecenterAndRebaseDoNothingWhileIdle) {
  TrackerRig rig;
  rig.send(TrackerCommand::recenter());
  rig.send(TrackerCommand::rebase());
  rig.run_for(0.1);
  EXPECT_TRUE(rig.pilots_head->read_times.empty());
  EXPECT_TRUE(rig.output->poses.empty());
  EXPECT_FALSE(rig.last_status().running);
}

TEST(Tracker, LoopRunsOnItsThreadUntilStopped) {
  auto [tx, rx] = make_tracker_command_channel();
  auto output = std::make_shared<testing::FakeOutput>();
  output->trackir = true;
  auto simulator = std::make_shared<testing::FakeSimulator>();
  std::atomic<int> posted{0};
  TrackerOptions options;
  options.read_env = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "TLVR_SIMULATED") return "";
    return std::nullopt;
  };
  options.post_status = [&](TrackerStatus) { ++posted; };
  TrackerPorts ports{output, std::make_shared<testing::FakePilotsHead>(),
                     std::make_shared<testing::FakeTrackir>(), simulator,
                     std::make_shared<testing::FakeCamera>()};
  std::jthread thread([&, rx = std::move(rx)](std::stop_token stop) mutable {
    tracker_loop(std::move(rx), ports, std::move(options), stop);
  });
  (void)send_tracker_command(tx, TrackerCommand::toggle());
  while (posted < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  thread.request_stop();
  thread.join();
  EXPECT_GE(posted.load(), 3);
  EXPECT_EQ(simulator->pollers, 1);
}

}  // namespace
}  // namespace talvor
