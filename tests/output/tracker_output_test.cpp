// The tracker driving the real output against the fake simulator.
#include <gtest/gtest.h>

#include <thread>

#include "fake_xplane.h"
#include "output/sim_ports.h"
#include "tracking/command_channel.h"
#include "tracking/tracker.h"

namespace talvor {
namespace {

using nlohmann::json;
using test::FakeXPlane;
using namespace std::chrono_literals;

class StepClock final : public TrackerClock {
 public:
  double now() override { return t; }
  void sleep(double s) override { t += s; }
  double t = 0;
};

class IdleCamera final : public CameraControlPort {
 public:
  void set_running(bool) override {}
  void set_camera(const std::string&) override {}
  void set_resolution(std::int32_t) override {}
  void restart() override {}
  std::string status_text() override { return {}; }
  void read_latest_face_sample(FaceSample& s, std::uint64_t&) override { s.kind = 2; }
};

class NoTrackir final : public TrackirPort {
 public:
  void open() override {}
  void set_flags(bool) override {}
  bool poll_recenter() override { return false; }
};

struct Rig {
  FakeXPlane fake;
  XPlaneLink link = xplane_link_new();
  std::shared_ptr<StepClock> clock = std::make_shared<StepClock>();
  std::shared_ptr<SimPoseOutput> output;
  std::shared_ptr<SimThreads> threads;
  std::unique_ptr<TrackerCommandSender> sender;
  std::unique_ptr<Tracker> tracker;
  std::mutex mu;
  std::vector<std::string> stderr_lines;

  explicit Rig(bool simulated = true) {
    xplane_link_set_address(link, "127.0.0.1", std::to_string(fake.http_port()));
    xplane_link_set_udp_port(link, std::to_string(fake.udp_port()));
    link.api_version->set("v2");
    fake.set_value("sim/graphics/view/pilots_head_y", 0.6);
    fake.set_value("sim/graphics/view/pilots_head_psi", 5.0);
    output = std::make_shared<SimPoseOutput>(link, nullptr);
    auto write = [this](const std::string& l) {
      std::lock_guard lock(mu);
      stderr_lines.push_back(l);
    };
    threads = std::make_shared<SimThreads>(sim_context_new(link), write, PollerOptions{Millis(20)});
    auto [tx, rx] = make_tracker_command_channel();
    sender = std::make_unique<TrackerCommandSender>(std::move(tx));
    TrackerOptions o;
    o.clock = clock;
    o.read_env = [simulated](const char* n) -> std::optional<std::string> {
      if (simulated && std::string(n) == "TLVR_SIMULATED") return "1";
      return std::nullopt;
    };
    o.write_stderr = write;
    tracker = std::make_unique<Tracker>(
        std::move(rx),
        TrackerPorts{output, output, std::make_shared<NoTrackir>(), threads, std::make_shared<IdleCamera>()}, o);
  }
  void run_for(double seconds) {
    double until = clock->t + seconds;
    while (clock->t < until) tracker->tick();
  }
  size_t auto_pause_lines() {
    std::lock_guard lock(mu);
    size_t n = 0;
    for (const auto& l : stderr_lines) n += l.rfind("[auto-pause] ", 0) == 0;
    return n;
  }
};

TEST(TrackerOutput, SimulatedHeadDrivesTheWebSocket) {
  Rig rig;
  rig.tracker->state().params.instant_transitions = 1;  // no resending of a finished move
  (void)send_tracker_command(*rig.sender, TrackerCommand::toggle());
  rig.run_for(6.0);
  ASSERT_TRUE(rig.tracker->state().running);
  ASSERT_TRUE(rig.fake.wait_for([&] { return rig.fake.ws_frame_count() >= 10; })) << rig.fake.ws_frame_count();
  auto frames = rig.fake.ws_frames();
  std::vector<json> ids;
  for (const char* n : kPilotsHeadDatarefs) ids.push_back(*rig.fake.dataref_id(n));
  for (size_t i = 0; i < frames.size(); ++i) {
    auto m = json::parse(frames[i]);
    EXPECT_EQ(m["type"], "dataref_set_values");
    EXPECT_EQ(m["req_id"], i + 1);
    auto e = m["params"]["datarefs"];
    ASSERT_EQ(e.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(e[k]["id"], ids[k]);
  }

  // An outside view stops the poses once the poller has seen it.
  rig.fake.set_value("sim/graphics/view/view_is_external", 1);
  auto until = SteadyClock::now() + 10s;
  while (!rig.tracker->state().external_view && SteadyClock::now() < until) {
    rig.run_for(0.05);
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(rig.tracker->state().external_view);
  std::this_thread::sleep_for(200ms);
  size_t before = rig.fake.ws_frame_count();
  rig.run_for(1.0);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(rig.fake.ws_frame_count(), before);

  // Stop puts the view back that the simulator had at the start.
  rig.fake.set_value("sim/graphics/view/view_is_external", 0);
  (void)send_tracker_command(*rig.sender, TrackerCommand::stop());
  rig.run_for(0.1);
  ASSERT_TRUE(rig.fake.wait_for([&] { return rig.fake.ws_frame_count() > before; }));
  auto last = json::parse(rig.fake.ws_frames().back())["params"]["datarefs"];
  EXPECT_EQ(last[0]["value"], 5.0);
  EXPECT_EQ(last[4]["value"], json(0.6f * 1.0));
}

TEST(TrackerOutput, ARefusedPauseIsReportedOnceAndNotUndone) {
  Rig rig(false);
  rig.fake.refuse_command("sim/operation/pause_toggle", 403, "no");
  auto& s = rig.tracker->state();
  s.auto_pause = true;
  s.auto_pause_delay = 0.1;
  s.pause_watch = true;
  s.face_seen = true;
  s.last_face_time = 0;
  // The face is away (no tracking runs): the pause is tried once and fails.
  auto until = SteadyClock::now() + 10s;
  while (rig.auto_pause_lines() == 0 && SteadyClock::now() < until) {
    rig.run_for(0.1);
    std::this_thread::sleep_for(2ms);
  }
  for (int i = 0; i < 20; ++i) {
    rig.run_for(0.5);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(rig.auto_pause_lines(), 1u);
  EXPECT_FALSE(s.paused_by_us);
  EXPECT_TRUE(rig.fake.commands_run().empty());
  EXPECT_EQ(rig.fake.commands_run().size(), 0u);
  size_t activations = 0;
  for (const auto& r : rig.fake.http_log()) activations += r.target.find("/activate") != std::string::npos;
  EXPECT_EQ(activations, 1u) << "no toggle when the face returns, no retry while it is away";
}

}  // namespace
}  // namespace talvor
