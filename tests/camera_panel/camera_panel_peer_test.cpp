// The camera panel against the fake X-Plane on loopback and real folders.
#include <gtest/gtest.h>

#include <chrono>

#include "camera_panel/camera_panel.h"
#include "camera_panel/saved_views.h"
#include "fake_app_state.h"
#include "fake_xplane.h"
#include "mapping/sim_link_access.h"
#include "panel_harness.h"
#include "temp_dir.h"

namespace talvor {
namespace {

using Clock = test::PanelHarness::Clock;
using test::FakeXPlane;

// Remembers when each command came back from the simulator.
class TimedAccess : public SimAccess {
 public:
  explicit TimedAccess(std::shared_ptr<SimAccess> inner) : inner_(std::move(inner)) {}
  std::optional<double> read_dataref_value(const std::string& name) override {
    return inner_->read_dataref_value(name);
  }
  Result<void> run_command(const std::string& path) override {
    Result<void> r = inner_->run_command(path);
    std::lock_guard<std::mutex> guard(lock);
    done_at.push_back(Clock::now());
    return r;
  }
  std::mutex lock;
  std::vector<Clock::time_point> done_at;

 private:
  std::shared_ptr<SimAccess> inner_;
};

class CameraPanelPeer : public ::testing::Test, protected test::PanelHarness {
 protected:
  void SetUp() override {
    ASSERT_EQ(fake.start_error(), "");
    XPlaneLink link = xplane_link_new();
    xplane_link_set_address(link, "127.0.0.1", std::to_string(fake.http_port()));
    link.api_version->set("v2");
    sim = std::make_shared<TimedAccess>(sim_link_access(sim_context_new(link)));
    for (const char* c : {"sim/view/default_view", "sim/view/tower"}) fake.add_command(c);
    wire(app, sim, tmp.path);
  }
  void TearDown() override { EXPECT_TRUE(camera_panel_wait_idle(*state)); }

  void set_view(double psi, double the, double phi, double x, double y, double z) {
    const char* names[] = {"psi", "the", "phi", "x", "y", "z"};
    const double values[] = {psi, the, phi, x, y, z};
    for (int i = 0; i < 6; ++i) fake.set_value(std::string("sim/graphics/view/pilots_head_") + names[i], values[i]);
  }

  FakeXPlane fake;
  test::TempDir tmp;
  std::shared_ptr<test::FakeAppState> app = std::make_shared<test::FakeAppState>();
  std::shared_ptr<TimedAccess> sim;
};

TEST_F(CameraPanelPeer, CaptureWritesTheViewUnderTheSanitisedName) {
  set_view(12.5, -3.25, 0.0, 0.1, 1.5, -0.75);
  const std::vector<std::pair<std::string, std::string>> names{
      {"A/B:C (x)", "A_B_C _x_.json"},
      {"../x", "___x.json"},
      {"Caf\u00e9 \u00c9clair", "Caf\u00e9 \u00c9clair.json"},
      {"", "unknown.json"},
  };
  for (const auto& [aircraft, file] : names) {
    app->aircraft = aircraft;
    app->handlers.seat_views_reload();
    app->handlers.seat_view_capture(0);
    settle();
    EXPECT_EQ(test::read_text(tmp.path / "cameras" / file),
              "[\n  {\n    \"identifier\": \"pilot\",\n    \"name\": \"Pilot\",\n    \"pov\": {\n"
              "      \"attitude\": {\n        \"roll\": 0.0,\n        \"heading\": 12.5,\n        \"pitch\": -3.25\n"
              "      },\n      \"coord\": {\n        \"x\": 0.1,\n        \"y\": 1.5,\n        \"z\": -0.75\n      }\n"
              "    }\n  }\n]")
        << aircraft;
  }
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path / "cameras")) ++files;
  EXPECT_EQ(files, 4);
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "x.json"));
}

TEST_F(CameraPanelPeer, PilotCapturedTwiceLeavesOneEntryAndSelectGlidesThere) {
  app->aircraft = "Cessna 172SP";
  app->anim_speed = 0.8f;
  app->handlers.seat_views_reload();
  set_view(1, 2, 3, 4, 5, 6);
  app->handlers.seat_view_capture(0);
  settle();
  set_view(10, 20, 30, 0.5, 0.25, 0.125);
  app->handlers.seat_view_capture(0);
  settle();
  const auto views = saved_views_load(tmp.path / "cameras", "Cessna 172SP");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].pov.attitude.heading, 10.0f);
  EXPECT_TRUE(app->seat_rows[0].saved);

  app->handlers.seat_view_select(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command.kind, TrackerCommand::Kind::MoveView);
  EXPECT_DOUBLE_EQ(sent[0].command.duration, static_cast<double>(0.8f));
  const ViewPose& v = sent[0].command.view;
  EXPECT_EQ((std::vector<float>{v.heading, v.pitch, v.roll, v.x, v.y, v.z}),
            (std::vector<float>{10, 20, 30, 0.5f, 0.25f, 0.125f}));
}

TEST_F(CameraPanelPeer, DefaultViewWhileTrackingRebasesAfterTheCommand) {
  app->running = true;
  app->handlers.sim_view_select(0);
  settle();
  EXPECT_EQ(fake.commands_run(), std::vector<std::string>{"sim/view/default_view"});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command.kind, TrackerCommand::Kind::Rebase);
  ASSERT_EQ(sim->done_at.size(), 1u);
  EXPECT_GE(sent[0].at - sim->done_at[0], std::chrono::milliseconds(400));
  EXPECT_LT(sent[0].at - sim->done_at[0], std::chrono::seconds(30));
}

TEST_F(CameraPanelPeer, TowerNeverRebases) {
  app->running = true;
  app->handlers.sim_view_select(5);
  settle();
  EXPECT_EQ(fake.commands_run(), std::vector<std::string>{"sim/view/tower"});
  EXPECT_TRUE(sent.empty());
}

TEST_F(CameraPanelPeer, CaptureWithTheSimulatorStoppedLeavesTheFile) {
  app->aircraft = "Baron 58";
  ASSERT_TRUE(saved_views_save(tmp.path / "cameras", "Baron 58", {SavedCamera{"pilot", "Pilot", {}}}));
  const std::string before = test::read_text(tmp.path / "cameras" / "Baron 58.json");
  app->handlers.seat_views_reload();
  fake.stop();
  app->handlers.seat_view_capture(1);
  settle();
  EXPECT_EQ(lines, std::vector<std::string>{"[camera] could not read the current view from the sim\n"});
  EXPECT_EQ(test::read_text(tmp.path / "cameras" / "Baron 58.json"), before);
}

}  // namespace
}  // namespace talvor
