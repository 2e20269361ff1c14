// The camera panel's handlers against an in-memory simulator and real folders.
#include "camera_panel/camera_panel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "camera_panel/saved_views.h"
#include "fake_app_state.h"
#include "fake_sim_access.h"
#include "panel_harness.h"
#include "temp_dir.h"

namespace talvor {
namespace {

class CameraPanel : public ::testing::Test, protected test::PanelHarness {
 protected:
  void SetUp() override {
    app->aircraft = "Cessna 172SP";
    wire(app, sim, tmp.path, rebase_delay);
  }
  void TearDown() override { EXPECT_TRUE(camera_panel_wait_idle(*state)); }

  std::filesystem::path file(const std::string& aircraft) { return saved_views_path(tmp.path / "cameras", aircraft); }
  std::vector<SavedCamera> on_disk(const std::string& aircraft) { return saved_views_load(tmp.path / "cameras", aircraft); }

  std::chrono::milliseconds rebase_delay{400};
  test::TempDir tmp;
  std::shared_ptr<test::FakeAppState> app = std::make_shared<test::FakeAppState>();
  std::shared_ptr<test::FakeSimAccess> sim = std::make_shared<test::FakeSimAccess>();
};

TEST_F(CameraPanel, CaptureSavesTheSeatAndRefreshesTheRows) {
  app->handlers.seat_views_reload();
  sim->set_view(10.0f, -5.0f, 0.0f, 0.1f, 0.2f, 0.3f);
  app->handlers.seat_view_capture(0);
  settle();
  const auto views = on_disk("Cessna 172SP");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].identifier, "pilot");
  EXPECT_EQ(views[0].name, "Pilot");
  EXPECT_EQ(views[0].pov.attitude, (Attitude{0.0f, 10.0f, -5.0f}));
  EXPECT_EQ(views[0].pov.coord, (Coord{0.1f, 0.2f, 0.3f}));
  ASSERT_EQ(app->seat_rows.size(), 8u);
  EXPECT_EQ(app->seat_rows[0], (SeatRow{"Pilot", true}));
  EXPECT_EQ(app->seat_rows[7], (SeatRow{"Seat 4", false}));

  // Pilot again, then the co-pilot: one pilot entry, the co-pilot after it.
  sim->set_view(20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  app->handlers.seat_view_capture(0);
  settle();
  app->handlers.seat_view_capture(1);
  settle();
  const auto again = on_disk("Cessna 172SP");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].identifier, "pilot");
  EXPECT_EQ(again[0].pov.attitude.heading, 20.0f);
  EXPECT_EQ(again[1].identifier, "co-pilot");
}

TEST_F(CameraPanel, SelectGlidesToASavedViewOrCapturesOne) {
  app->anim_speed = 1.25f;
  app->handlers.seat_views_reload();
  sim->set_view(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
  app->handlers.seat_view_select(2);  // nothing saved: captures
  settle();
  EXPECT_TRUE(sent_kinds().empty());
  ASSERT_EQ(on_disk("Cessna 172SP").size(), 1u);
  app->handlers.seat_view_select(2);  // saved: glides
  settle();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command.kind, TrackerCommand::Kind::MoveView);
  EXPECT_DOUBLE_EQ(sent[0].command.duration, 1.25);
  const ViewPose& v = sent[0].command.view;
  EXPECT_EQ((std::vector<float>{v.heading, v.pitch, v.roll, v.x, v.y, v.z}),
            (std::vector<float>{1, 2, 3, 4, 5, 6}));
  app->handlers.seat_view_recall(3);  // nothing saved: nothing happens
  settle();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(sim->commands().size(), 0u);
}

TEST_F(CameraPanel, HandWrittenDuplicatesGlideToTheFirstAndCaptureReplacesBoth) {
  auto first = SavedCamera{"pilot", "Pilot", PovJson{Attitude{0, 11, 0}, Coord{}}};
  auto second = SavedCamera{"pilot", "Pilot", PovJson{Attitude{0, 22, 0}, Coord{}}};
  auto other = SavedCamera{"user-1", "User 1", PovJson{}};
  ASSERT_TRUE(saved_views_save(tmp.path / "cameras", "Cessna 172SP", {first, other, second}));
  app->handlers.seat_views_reload();
  EXPECT_TRUE(app->seat_rows[0].saved);
  EXPECT_TRUE(app->seat_rows[2].saved);
  app->handlers.seat_view_recall(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command.view.heading, 11.0f);
  sim->set_view(33.0f, 0, 0, 0, 0, 0);
  app->handlers.seat_view_capture(0);
  settle();
  const auto views = on_disk("Cessna 172SP");
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].identifier, "user-1");
  EXPECT_EQ(views[1].pov.attitude.heading, 33.0f);
}

TEST_F(CameraPanel, ForgetRemovesTheSeatAndWritesTheRest) {
  ASSERT_TRUE(saved_views_save(tmp.path / "cameras", "Cessna 172SP",
                               {SavedCamera{"pilot", "Pilot", {}}, SavedCamera{"co-pilot", "Co-Pilot", {}}}));
  app->handlers.seat_views_reload();
  app->handlers.seat_view_forget(0);
  EXPECT_EQ(on_disk("Cessna 172SP").size(), 1u);
  EXPECT_FALSE(app->seat_rows[0].saved);
  EXPECT_TRUE(app->seat_rows[1].saved);
  app->handlers.seat_view_forget(1);
  EXPECT_EQ(test::read_text(file("Cessna 172SP")), "[]");
}

TEST_F(CameraPanel, CaptureWithoutAViewWritesTheLineAndLeavesTheFile) {
  ASSERT_TRUE(saved_views_save(tmp.path / "cameras", "Cessna 172SP", {SavedCamera{"pilot", "Pilot", {}}}));
  const std::string before = test::read_text(file("Cessna 172SP"));
  app->handlers.seat_views_reload();
  sim->set_view(1, 2, 3, 4, 5, 6);
  sim->erase("sim/graphics/view/pilots_head_x");  // five of six are not a view
  app->handlers.seat_view_select(1);
  app->handlers.temp_view_save();
  settle();
  EXPECT_EQ(logged(), std::vector<std::string>(2, "[camera] could not read the current view from the sim\n"));
  EXPECT_EQ(test::read_text(file("Cessna 172SP")), before);
  // The reads stopped at the first one that found nothing.
  for (const auto& r : sim->reads()) EXPECT_NE(r, "sim/graphics/view/pilots_head_y");
}

TEST_F(CameraPanel, ZeroIsAValidViewValue) {
  sim->set_view(0, 0, 0, 0, 0, 0);
  app->handlers.seat_view_capture(4);
  settle();
  ASSERT_EQ(on_disk("Cessna 172SP").size(), 1u);
  EXPECT_EQ(on_disk("Cessna 172SP")[0].identifier, "passenger-1");
}

TEST_F(CameraPanel, DefaultViewWhileTrackingRebasesNoSoonerThanTheDelay) {
  app->running = true;
  const auto clicked = Clock::now();
  app->handlers.sim_view_select(0);
  settle();
  EXPECT_EQ(sim->commands(), std::vector<std::string>{"sim/view/default_view"});
  ASSERT_EQ(sent_kinds(), std::vector<TrackerCommand::Kind>{TrackerCommand::Kind::Rebase});
  EXPECT_GE(sent[0].at - clicked, rebase_delay);
  EXPECT_LT(sent[0].at - clicked, std::chrono::seconds(30));  // generous: only "it came"
}

TEST_F(CameraPanel, DefaultViewRebasesEvenWhenTheCommandFails) {
  app->running = true;
  sim->fail_command("sim/view/default_view", "simulator not reachable");
  app->handlers.sim_view_select(0);
  settle();
  EXPECT_EQ(logged(), std::vector<std::string>{"[camera] sim/view/default_view: simulator not reachable\n"});
  EXPECT_EQ(sent_kinds(), std::vector<TrackerCommand::Kind>{TrackerCommand::Kind::Rebase});
}

TEST_F(CameraPanel, OtherViewsAndStoppedTrackingNeverRebase) {
  app->running = true;
  app->handlers.sim_view_select(5);
  settle();
  app->running = false;
  app->handlers.sim_view_select(0);
  settle();
  EXPECT_EQ(sim->commands(), (std::vector<std::string>{"sim/view/tower", "sim/view/default_view"}));
  EXPECT_TRUE(sent_kinds().empty());
}

TEST_F(CameraPanel, QuickViewsAndTheXCameraPanelRunTheirCommands) {
  app->handlers.quick_view_recall(3);
  settle();
  app->handlers.quick_view_store(9);
  settle();
  sim->fail_command(kXCameraPanelCommand, "HTTP 404");
  app->handlers.xcamera_control_panel_toggle();
  settle();
  EXPECT_EQ(sim->commands(), (std::vector<std::string>{"sim/view/quick_look_3", "sim/view/quick_look_9_mem",
                                                       kXCameraPanelCommand}));
  EXPECT_EQ(logged(), std::vector<std::string>{std::string("[camera] ") + kXCameraPanelCommand + ": HTTP 404\n"});
}

TEST_F(CameraPanel, TemporaryView) {
  app->handlers.temp_view_restore();  // nothing saved yet
  EXPECT_TRUE(sent_kinds().empty());
  sim->set_view(7, 8, 9, 1, 2, 3);
  app->handlers.temp_view_save();
  settle();
  sim->erase("sim/graphics/view/pilots_head_psi");
  app->handlers.temp_view_save();  // fails: the previous view stays
  settle();
  app->anim_speed = 0.5f;
  app->handlers.temp_view_restore();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command.kind, TrackerCommand::Kind::MoveView);
  EXPECT_EQ(sent[0].command.view.heading, 7.0f);
  EXPECT_EQ(sent[0].command.view.z, 3.0f);
  EXPECT_DOUBLE_EQ(sent[0].command.duration, 0.5);
}

TEST_F(CameraPanel, IndicesOutsideTheTablesAreIgnored) {
  sim->set_view(1, 2, 3, 4, 5, 6);
  for (std::int32_t i : {-1, 8, INT_MIN, INT_MAX}) {
    app->handlers.seat_view_select(i);
    app->handlers.seat_view_recall(i);
    app->handlers.seat_view_capture(i);
    app->handlers.seat_view_forget(i);
    app->handlers.sim_view_select(i);
  }
  settle();
  EXPECT_TRUE(sim->commands().empty());
  EXPECT_TRUE(sim->reads().empty());
  EXPECT_TRUE(sent_kinds().empty());
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "cameras"));
}

TEST_F(CameraPanel, CaptureFinishingAfterAnAircraftChangeKeepsBothFiles) {
  const SavedCamera a_view{"co-pilot", "Co-Pilot", PovJson{Attitude{0, 1, 0}, Coord{}}};
  const SavedCamera b_view{"user-2", "User 2", PovJson{Attitude{0, 2, 0}, Coord{}}};
  ASSERT_TRUE(saved_views_save(tmp.path / "cameras", "Aircraft A", {a_view}));
  ASSERT_TRUE(saved_views_save(tmp.path / "cameras", "Aircraft B", {b_view}));
  app->aircraft = "Aircraft A";
  app->handlers.seat_views_reload();
  sim->set_view(5, 5, 5, 5, 5, 5);
  sim->close_gate();
  app->handlers.seat_view_capture(0);  // the capture for A reads the view...
  sim->wait_until_a_read_waits();
  app->aircraft = "Aircraft B";       // ...while the simulator loads B
  app->handlers.seat_views_reload();
  sim->open_gate();
  settle();
  const auto a = on_disk("Aircraft A");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], a_view);
  EXPECT_EQ(a[1].identifier, "pilot");
  EXPECT_EQ(on_disk("Aircraft B"), std::vector<SavedCamera>{b_view});
  // The rows show B's views, which the capture did not touch.
  EXPECT_FALSE(app->seat_rows[0].saved);
  EXPECT_TRUE(app->seat_rows[3].saved);
}

TEST_F(CameraPanel, ReloadDuringACaptureNeverLosesTheCapturedView) {
  // A reload that read the file before a capture wrote it must not put the
  // older list back in memory: the next write would drop the captured view.
  // Many views of another seat make the reload's read long enough to overlap.
  const std::vector<SavedCamera> others(5000, SavedCamera{"user-1", "User 1", PovJson{}});
  sim->set_view(1, 1, 1, 1, 1, 1);
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(saved_views_save(tmp.path / "cameras", "Cessna 172SP", others));
    app->handlers.seat_views_reload();
    app->handlers.seat_view_capture(0);
    app->handlers.seat_views_reload();
    settle();
    std::vector<SavedCamera> in_memory;
    {
      std::lock_guard<std::mutex> guard(state->views_lock);
      in_memory = state->views;
    }
    const std::vector<SavedCamera> disk = on_disk("Cessna 172SP");
    ASSERT_TRUE(in_memory == disk) << "round " << round << ": " << in_memory.size() << " views in memory, "
                                   << disk.size() << " in the file";
    ASSERT_TRUE(app->seat_rows.at(0).saved) << "round " << round;
  }
}

TEST_F(CameraPanel, CaptureBeforeAnyLoadKeepsTheAircraftsSavedViews) {
  const SavedCamera kept{"user-1", "User 1", PovJson{}};
  ASSERT_TRUE(saved_views_save(tmp.path / "cameras", "Cessna 172SP", {kept}));
  sim->set_view(1, 1, 1, 1, 1, 1);
  app->handlers.seat_view_capture(0);
  settle();
  const auto views = on_disk("Cessna 172SP");
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0], kept);
}

TEST_F(CameraPanel, GoneWindowDropsThePostedRefresh) {
  sim->set_view(1, 1, 1, 1, 1, 1);
  app->handlers.seat_view_capture(0);
  ASSERT_TRUE(camera_panel_wait_idle(*state));
  auto handlers = app->handlers;  // keeps the state alive past the window
  app.reset();
  settle();  // runs the posted refresh against no window
  EXPECT_EQ(on_disk("Cessna 172SP").size(), 1u);
}

}  // namespace
}  // namespace talvor
