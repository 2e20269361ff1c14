// The camera list, its thumbnails and the "Choose a Camera" picker on the
// set-up shell, with fake webcams.
#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "main/camera_results.h"
#include "sim_shell_rig.h"

namespace talvor {
namespace {

using test::ShellRig;
using testing::ElementsAre;

// A webcam whose every frame is one flat YUYV shade.
FakeCameraScript webcam(std::string name, std::uint32_t index, std::uint8_t shade) {
  FakeCameraScript c;
  c.name = std::move(name);
  c.index = index;
  c.modes = {{PixelFormat::Yuyv, 640, 480, 1, 30}};
  c.frames = {std::make_shared<const std::vector<std::uint8_t>>(640 * 480 * 2, shade)};
  return c;
}

std::vector<std::string> names(const AppState& s) {
  std::vector<std::string> out;
  for (const QString& n : s.camera_names()) out.push_back(n.toStdString());
  return out;
}

// Runs the closures posted so far (they run in order).
void drain_posts(ShellRig& rig) {
  bool ran = false;
  rig.shell->ctx.post([&] { ran = true; });
  ASSERT_TRUE(test::pump_until([&] { return ran; }));
}

TEST(ShellCameras, FirstListingOpensThePickerOnlyToChooseAmongSeveral) {
  struct Case {
    int cameras;
    std::string chosen;
    bool picker;
  };
  for (const Case& c : {Case{2, "", true}, Case{1, "", false}, Case{2, "Side", false}}) {
    SCOPED_TRACE(std::to_string(c.cameras) + " '" + c.chosen + "'");
    ShellRig rig;
    rig.env["TLVR_DEMO"] = "";
    Saved saved;
    saved.camera_name = c.chosen;
    rig.write_settings(saved);
    rig.cameras.cameras = {webcam("Desk", 0, 60)};
    if (c.cameras == 2) rig.cameras.cameras.push_back(webcam("Side", 1, 200));
    rig.start();
    AppState& s = rig.state();
    ASSERT_TRUE(test::pump_until([&] { return s.camera_names().size() == c.cameras; }));
    EXPECT_EQ(s.camera_picker_visible(), c.picker);
    EXPECT_EQ(s.missing_camera_name(), "");

    // A later listing never opens it for that reason.
    s.set_camera_picker_visible(false);
    camera_list_to_ui(rig.shell->ctx, *rig.shell->window, {{"Desk", 0}, {"Side", 1}}, false);
    EXPECT_FALSE(s.camera_picker_visible());
  }
}

TEST(ShellCameras, UnpluggedCameraOpensThePickerWithItsNameAtTheNextRefresh) {
  test::SimShellRig rig;  // somewhere for the link threads to go
  Saved saved = rig.settings();
  saved.camera_name = "Desk";
  rig.write_settings(saved);
  rig.cameras.cameras = {webcam("Desk", 0, 60), webcam("Side", 1, 200)};
  rig.camera_refresh.period = std::chrono::milliseconds(20);
  rig.start();
  AppState& s = rig.state();
  ASSERT_TRUE(test::pump_until([&] { return s.camera_names().size() == 2; }));
  EXPECT_FALSE(s.camera_picker_visible());

  rig.camera_system->unplug(0);
  ASSERT_TRUE(test::pump_until([&] { return s.camera_picker_visible(); }));
  EXPECT_EQ(s.missing_camera_name(), "Desk");
  EXPECT_THAT(names(s), ElementsAre("Side"));

  // Later refreshes leave the shown list alone while the picker is up.
  const int lists = rig.camera_system->list_count();
  ASSERT_TRUE(test::pump_until([&] { return rig.camera_system->list_count() >= lists + 2; }));
  drain_posts(rig);
  EXPECT_TRUE(s.camera_picker_visible());
  EXPECT_EQ(s.missing_camera_name(), "Desk");

  // A row beyond the list changes nothing; "Use the first camera" takes Side.
  s.camera_chosen(1);
  EXPECT_TRUE(s.camera_picker_visible());
  EXPECT_EQ(s.camera_name(), "Desk");
  s.camera_picker_dismissed();
  EXPECT_FALSE(s.camera_picker_visible());
  EXPECT_EQ(s.missing_camera_name(), "");
  EXPECT_EQ(s.camera_name(), "Side");
}

TEST(ShellCameras, ChoosingACameraSendsItsConfigurationToTheTracker) {
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  rig.hold_tracker = true;
  rig.cameras.cameras = {webcam("Desk", 0, 60), webcam("Side", 1, 200)};
  rig.start();
  AppState& s = rig.state();
  ASSERT_TRUE(test::pump_until([&] { return s.camera_picker_visible(); }));
  while (tracker_command_try_recv(*rig.tracker).kind != TrackerCommand::Kind::None) {
  }
  s.set_missing_camera_name(QStringLiteral("Old"));
  s.camera_chosen(1);
  EXPECT_EQ(s.camera_name(), "Side");
  EXPECT_FALSE(s.camera_picker_visible());
  EXPECT_EQ(s.missing_camera_name(), "");
  // The commit's reconfiguration, if any, and the resend: the last one counts.
  TrackerCommand last;
  for (TrackerCommand c;
       (c = tracker_command_try_recv(*rig.tracker)).kind != TrackerCommand::Kind::None;) {
    last = std::move(c);
  }
  ASSERT_EQ(last.kind, TrackerCommand::Kind::Configure);
  EXPECT_EQ(last.config->camera_name, "Side");

  // With nothing listed, dismissing keeps the name.
  s.set_camera_names({});
  s.set_camera_picker_visible(true);
  s.set_missing_camera_name(QStringLiteral("Side"));
  s.camera_picker_dismissed();
  EXPECT_FALSE(s.camera_picker_visible());
  EXPECT_EQ(s.missing_camera_name(), "");
  EXPECT_EQ(s.camera_name(), "Side");
}

TEST(ShellCameras, EachListedCameraGetsItsThumbnailButNotWhileTracking) {
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  rig.cameras.cameras = {webcam("Desk", 0, 60), webcam("Side", 1, 200)};
  rig.start();
  AppState& s = rig.state();
  auto thumbnails_ready = [&](int n) {
    const QList<QImage> t = s.camera_thumbnails();
    return t.size() == n &&
           std::none_of(t.begin(), t.end(), [](const QImage& i) { return i.isNull(); });
  };
  ASSERT_TRUE(test::pump_until([&] { return thumbnails_ready(2); }));
  const QList<QImage> first = s.camera_thumbnails();
  EXPECT_EQ(first[0].size(), QSize(144, 108));
  EXPECT_NE(first[0].pixel(0, 0), first[1].pixel(0, 0));

  // While tracking runs the list changes but no camera is opened for it.
  const int opens_per_preview = rig.camera_system->open_count(1);
  rig.camera_system->unplug(0);
  s.set_tracking_running(true);
  s.refresh_cameras();
  ASSERT_TRUE(test::pump_until([&] { return s.camera_names().size() == 1; }));
  EXPECT_TRUE(s.camera_thumbnails().isEmpty());
  s.set_tracking_running(false);
  s.refresh_cameras();
  ASSERT_TRUE(test::pump_until([&] { return thumbnails_ready(1); }));
  EXPECT_EQ(rig.camera_system->open_count(1), 2 * opens_per_preview);
  EXPECT_EQ(s.camera_thumbnails()[0], first[1]);
}

// A preview of an earlier list finishes after a newer list has its own
// thumbnails: the newer rows keep them.
TEST(ShellCameras, ThumbnailOfAnOlderListingNeverShowsInANewerOne) {
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  rig.cameras.cameras = {webcam("Desk", 0, 60), webcam("Side", 1, 120), webcam("Top", 2, 200)};
  AppPlatform platform = rig.platform();
  // The first preview thread to open Side waits there for the test; the
  // preview threads outlive the test.
  struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<std::thread::id> held;  // the thread that waits at Side
    bool released = false;
    bool held_opened_top = false;
    void release() {
      std::lock_guard lk(mu);
      released = true;
      cv.notify_all();
    }
    bool wait(const std::function<bool()>& done) {
      std::unique_lock lk(mu);
      return cv.wait_for(lk, std::chrono::seconds(30), done);
    }
  };
  auto gate = std::make_shared<Gate>();
  rig.camera_system->set_on_open([gate](std::uint32_t index) {
    std::unique_lock lk(gate->mu);
    if (index == 1 && !gate->held) {
      gate->held = std::this_thread::get_id();
      gate->cv.notify_all();
      gate->cv.wait(lk, [&] { return gate->released; });
    }
    if (index == 2 && gate->held == std::this_thread::get_id()) gate->held_opened_top = true;
    gate->cv.notify_all();
  });
  struct ReleaseAtEnd {
    std::shared_ptr<Gate> gate;
    ~ReleaseAtEnd() { gate->release(); }
  } release_at_end{gate};
  auto setup = app_setup(std::move(platform));
  ASSERT_TRUE(setup.ok()) << setup.error();
  rig.shell = std::move(setup.value());
  AppState& s = rig.state();

  // The first list's preview has Desk's thumbnail and waits at Side.
  ASSERT_TRUE(test::pump_until([&] { return s.camera_thumbnails().size() == 1; }));
  ASSERT_TRUE(gate->wait([&] { return gate->held.has_value(); }));
  // A new list without Desk: Side and Top get their thumbnails at rows 0 and 1.
  rig.camera_system->unplug(0);
  s.refresh_cameras();
  ASSERT_TRUE(test::pump_until([&] {
    return names(s) == std::vector<std::string>{"Side", "Top"};
  }));
  ASSERT_TRUE(test::pump_until([&] {
    const QList<QImage> t = s.camera_thumbnails();
    return t.size() == 2 && !t[0].isNull() && !t[1].isNull();
  }));
  const QList<QImage> shown = s.camera_thumbnails();
  // The first preview goes on: Side's thumbnail (its row 1) is posted before
  // it opens Top.
  gate->release();
  ASSERT_TRUE(gate->wait([&] { return gate->held_opened_top; }));
  drain_posts(rig);
  EXPECT_EQ(s.camera_thumbnails(), shown) << "Top's row keeps Top's thumbnail";
}

}  // namespace
}  // namespace talvor
