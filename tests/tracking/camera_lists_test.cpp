#include "tracking/camera_lists.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "marker_folder.h"
#include "native/camera_fake.h"

using namespace std::chrono_literals;

namespace talvor {
namespace {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

Bytes filled(std::size_t n, std::uint8_t value) { return std::make_shared<const std::vector<std::uint8_t>>(n, value); }

Bytes fixture_jpeg() {
  std::ifstream in(TALVOR_FACE_FIXTURE, std::ios::binary);
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

FakeCameraScript cam(std::string name, std::uint32_t index, std::vector<CameraMode> modes, std::vector<Bytes> frames) {
  FakeCameraScript c;
  c.name = std::move(name);
  c.index = index;
  c.modes = std::move(modes);
  c.frames = std::move(frames);
  return c;
}

const CameraMode kYuyv480{PixelFormat::Yuyv, 640, 480, 1, 30};
const CameraMode kMjpeg480{PixelFormat::Mjpeg, 640, 480, 1, 30};
const CameraMode kGrey480{PixelFormat::Grey, 640, 480, 1, 30};

// Collects what a thread hands over and lets the test wait for it.
template <class T>
class Inbox {
 public:
  void put(T v) {
    std::lock_guard lk(mu_);
    items_.push_back(std::move(v));
    cv_.notify_all();
  }
  bool wait_for_count(std::size_t n, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, limit, [&] { return items_.size() >= n; });
  }
  std::vector<T> items() {
    std::lock_guard lk(mu_);
    return items_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<T> items_;
};

// Markers of the running test, in a folder of its own.
struct CrashFolder : test::MarkerFolder {
  CrashFolder() : MarkerFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
};

TEST(CameraListTest, ListsInCaptureLayerOrderAndEmptyOnFailure) {
  FakeCameraSystem sys(fake_script({cam("Desk", 2, {}, {}), cam("Side", 0, {}, {})}));
  EXPECT_EQ(camera_list_devices(sys), (std::vector<CameraEntry>{{"Desk", 2}, {"Side", 0}}));
  FakeCameraSystem none({});
  EXPECT_TRUE(camera_list_devices(none).empty());
  FakeCameraSystem failing(fake_script({cam("Desk", 0, {}, {})}, "enumeration failed"));
  EXPECT_TRUE(camera_list_devices(failing).empty());
  // A fault thrown inside the capture layer is caught and gives nothing.
  FakeCameraSystem throwing(fake_script({cam("Desk", 0, {}, {})}));
  throwing.set_on_list([] { throw std::runtime_error("driver fault"); });
  EXPECT_TRUE(camera_list_devices(throwing).empty());
}

TEST(CameraListTest, ListingMarkerExistsOnlyDuringTheStepAlsoWhenItFails) {
  CrashFolder folder;
  for (const char* error : {"", "enumeration failed"}) {
    FakeCameraSystem sys(fake_script({cam("Desk", 0, {}, {})}, error));
    std::vector<std::string> during;
    sys.set_on_list([&] { during = folder.markers(); });
    (void)camera_list_devices(sys);
    EXPECT_EQ(during, std::vector<std::string>{"listing cameras"}) << error;
    EXPECT_TRUE(folder.markers().empty()) << error;
  }
  // A fault unwinding out of the capture layer ends the marker too.
  FakeCameraSystem throwing(fake_script({cam("Desk", 0, {}, {})}));
  throwing.set_on_list([] { throw std::runtime_error("driver fault"); });
  (void)camera_list_devices(throwing);
  EXPECT_TRUE(folder.markers().empty());
}

TEST(CameraListTest, OnlyTheFirstFinishedListingIsFirst) {
  auto sys = std::make_shared<FakeCameraSystem>(fake_script({cam("Desk", 0, {}, {})}));
  auto listed = std::make_shared<std::atomic<bool>>(false);
  using Handed = std::pair<std::vector<CameraEntry>, bool>;
  Inbox<Handed> inbox;
  auto sink = [&](std::vector<CameraEntry> list, bool first) { inbox.put({std::move(list), first}); };
  camera_list_thread(sys, listed, sink);
  ASSERT_TRUE(inbox.wait_for_count(1));
  camera_list_thread(sys, listed, sink);  // "Refresh list"
  camera_list_thread(sys, listed, sink);
  ASSERT_TRUE(inbox.wait_for_count(3));
  const auto items = inbox.items();
  EXPECT_TRUE(items[0].second);
  EXPECT_FALSE(items[1].second);
  EXPECT_FALSE(items[2].second);
  EXPECT_EQ(items[2].first, (std::vector<CameraEntry>{{"Desk", 0}}));
}

// What the pretend UI does with each refresh question.
enum class Ui { NameEmpty, NameSet, Silent, DropsQuestion, NoEventLoop };

struct RefreshRun {
  int questions = 0;
  int lists_handed = 0;
  int camera_listings = 0;
};

RefreshRun run_refresh(Ui ui, int passes) {
  FakeCameraSystem sys(fake_script({cam("Desk", 0, {}, {})}));
  Inbox<int> asked;
  Inbox<std::vector<CameraEntry>> handed;
  std::mutex held_mu;
  std::vector<CameraRefreshAnswer> held;  // a UI that never answers keeps them
  CameraRefreshAsk ask = [&](CameraRefreshAnswer answer) {
    if (ui == Ui::NoEventLoop) {
      asked.put(0);
      return false;
    }
    switch (ui) {
      case Ui::NameEmpty:
        answer.send(true);
        break;
      case Ui::NameSet:
        answer.send(false);
        break;
      case Ui::Silent: {
        std::lock_guard lk(held_mu);
        held.push_back(answer);
        break;
      }
      default:
        break;  // dropped: the channel breaks
    }
    asked.put(0);
    return true;
  };
  const CameraRefreshTimings timings{1ms, 20ms};
  {
    std::jthread thread([&](std::stop_token stop) {
      camera_list_refresh_thread_run(sys, ask, [&](std::vector<CameraEntry> l) { handed.put(std::move(l)); },
                                     timings, stop);
    });
    EXPECT_TRUE(asked.wait_for_count(static_cast<std::size_t>(passes)));
    if (ui == Ui::NameSet) {
      EXPECT_TRUE(handed.wait_for_count(static_cast<std::size_t>(passes)));
    }
  }
  return {static_cast<int>(asked.items().size()), static_cast<int>(handed.items().size()), sys.list_count()};
}

TEST(CameraListRefreshTest, ListsOnlyWhenTheUiAnswersThatACameraIsConfigured) {
  struct Case {
    Ui ui;
    bool lists;
  } cases[] = {{Ui::NameSet, true},
               {Ui::NameEmpty, false},
               {Ui::Silent, false},
               {Ui::DropsQuestion, false},
               {Ui::NoEventLoop, false}};
  for (const auto& c : cases) {
    const auto run = run_refresh(c.ui, 3);
    EXPECT_GE(run.questions, 3) << static_cast<int>(c.ui);
    if (c.lists) {
      EXPECT_GE(run.lists_handed, 3);
      EXPECT_EQ(run.camera_listings, run.lists_handed);
    } else {
      EXPECT_EQ(run.lists_handed, 0) << static_cast<int>(c.ui);
      EXPECT_EQ(run.camera_listings, 0) << static_cast<int>(c.ui);
    }
  }
}

TEST(CameraListRefreshTest, StopsWhileSleepingWithTheDefaultPeriod) {
  FakeCameraSystem sys({});
  int asked = 0;
  {
    std::jthread thread([&](std::stop_token stop) {
      camera_list_refresh_thread_run(
          sys, [&](CameraRefreshAnswer) { return ++asked, true; }, {}, CameraRefreshTimings{}, stop);
    });
  }  // requesting stop wakes the 5 s sleep
  EXPECT_EQ(asked, 0);
}

struct Scale {
  std::uint32_t w, h;
  std::size_t bytes;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> want;
};

TEST(PreviewThumbnailTest, ScalesToFitTheBoxWithoutEnlarging) {
  const Scale cases[] = {
      {1280, 720, 1280 * 720 * 3, std::pair{192u, 108u}},
      {640, 480, 640 * 480 * 3, std::pair{144u, 108u}},
      {100, 50, 100 * 50 * 3, std::pair{100u, 50u}},
      {512, 600, 512 * 600 * 3, std::pair{92u, 108u}},
      {4000, 1, 4000 * 3, std::pair{192u, 1u}},  // never below one pixel
      {0, 720, 100, std::nullopt},
      {1280, 0, 100, std::nullopt},
      {640, 480, 640 * 480 * 3 - 1, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> rgb(c.bytes, 7);
    const auto thumb = preview_thumbnail_scale(rgb, c.w, c.h, 192, 108);
    ASSERT_EQ(thumb.has_value(), c.want.has_value()) << c.w << "x" << c.h;
    if (!thumb) continue;
    EXPECT_EQ(thumb->width, c.want->first) << c.w << "x" << c.h;
    EXPECT_EQ(thumb->height, c.want->second) << c.w << "x" << c.h;
    EXPECT_EQ(thumb->pixels.size(), std::size_t{thumb->width} * thumb->height * 3);
  }
}

TEST(PreviewThumbnailTest, NearestNeighbourPicksSourcePixels) {
  // 4x2 source, each pixel numbered; box 2x1 keeps pixels (0,0) and (2,0).
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t i = 0; i < 8; ++i) rgb.insert(rgb.end(), {i, static_cast<std::uint8_t>(i + 100), 0});
  const auto thumb = preview_thumbnail_scale(rgb, 4, 2, 2, 1);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->pixels, (std::vector<std::uint8_t>{0, 100, 0, 2, 102, 0}));
}

PreviewOptions quick_preview() {
  PreviewOptions o;
  o.frame_wait = 50ms;
  return o;
}

TEST(CameraPreviewTest, CameraWhoseFirstFramesFailStillGetsAThumbnail) {
  const std::size_t full = 640 * 480 * 2;
  // Three short frames, then one whole grey frame.
  FakeCameraSystem sys(fake_script({cam("Desk", 0, {kYuyv480}, {filled(10, 0), filled(full - 1, 0), filled(3, 0),
                                                       filled(full, 128)})}));
  auto frame = camera_grab_preview(sys, 0, quick_preview());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 640u);
  EXPECT_EQ(frame->height, 480u);
  EXPECT_EQ(sys.frames_delivered(0), 4u);
  EXPECT_FALSE(sys.streaming(0));  // stopped and released

  // Only four frames are read: a good fifth frame comes too late.
  FakeCameraSystem late(fake_script({cam("Late", 0, {kYuyv480}, {filled(1, 0), filled(1, 0), filled(1, 0), filled(1, 0),
                                                       filled(full, 128)})}));
  EXPECT_FALSE(camera_grab_preview(late, 0, quick_preview()));
}

TEST(CameraPreviewTest, KeepsTheLastDecodedFrame) {
  const std::size_t full = 640 * 480 * 2;
  FakeCameraSystem sys(fake_script({cam("Desk", 0, {kYuyv480}, {filled(full, 16), filled(full, 235), filled(5, 0),
                                                       filled(5, 0)})}));
  auto frame = camera_grab_preview(sys, 0, quick_preview());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pixels[0], 255);  // the white second frame, not the black first
}

TEST(CameraPreviewTest, TriesTheRequestsInTurn) {
  // Camera 0 refuses MJPEG, camera 1 offers only grey, camera 2 MJPEG.
  auto refused = cam("Refuses", 0, {kMjpeg480, kYuyv480}, {fixture_jpeg()});
  refused.refused_formats = {PixelFormat::Mjpeg};
  auto grey = cam("Grey", 1, {kGrey480}, {filled(640 * 480, 1)});
  auto jpeg = cam("Jpeg", 2, {kMjpeg480}, {fixture_jpeg()});
  FakeCameraSystem sys(fake_script({refused, grey, jpeg}));
  // The YUYV request opens camera 0, whose frames (a JPEG) do not decode as YUYV.
  EXPECT_FALSE(camera_grab_preview(sys, 0, quick_preview()));
  EXPECT_EQ(sys.open_count(0), 2);  // MJPEG request, then YUYV
  EXPECT_FALSE(camera_grab_preview(sys, 1, quick_preview()));
  EXPECT_EQ(sys.open_count(1), 3);  // every request tried
  auto frame = camera_grab_preview(sys, 2, quick_preview());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 512u);  // the JPEG's own size
}

TEST(CameraPreviewTest, SilentOrVanishingCameraGivesNothingWithoutHanging) {
  auto silent = cam("Silent", 0, {kYuyv480}, {});
  auto vanish = cam("Vanish", 1, {kYuyv480}, {filled(5, 0)});
  vanish.after_last = FakeAfterLast::Vanish;
  FakeCameraSystem sys(fake_script({silent, vanish}));
  EXPECT_FALSE(camera_grab_preview(sys, 0, quick_preview()));
  EXPECT_FALSE(camera_grab_preview(sys, 1, quick_preview()));
}

TEST(CameraPreviewTest, PreviewMarkerExistsOnlyDuringTheStepAlsoWhenItFails) {
  CrashFolder folder;
  auto broken = cam("Broken", 3, {kYuyv480}, {});
  broken.open_error = "access denied";
  FakeCameraSystem sys(fake_script({broken, cam("Fine", 4, {kYuyv480}, {filled(640 * 480 * 2, 90)})}));
  std::vector<std::vector<std::string>> during;
  sys.set_on_open([&](std::uint32_t) { during.push_back(folder.markers()); });
  EXPECT_FALSE(camera_grab_preview(sys, 3, quick_preview()));
  EXPECT_TRUE(folder.markers().empty());
  EXPECT_TRUE(camera_grab_preview(sys, 4, quick_preview()));
  EXPECT_TRUE(folder.markers().empty());
  // Three failed requests on camera 3; on camera 4 the MJPEG request fails
  // and the YUYV one opens.
  ASSERT_EQ(during.size(), 5u);
  for (std::size_t i = 0; i < during.size(); ++i) {
    const std::string want = i < 3 ? "opening camera 3 for a preview" : "opening camera 4 for a preview";
    EXPECT_EQ(during[i], std::vector<std::string>{want}) << i;
  }
}

TEST(CameraPreviewTest, ThreadHandsEachThumbnailWithItsPosition) {
  auto broken = cam("Broken", 5, {kYuyv480}, {});
  broken.open_error = "access denied";
  auto sys = std::make_shared<FakeCameraSystem>(fake_script(
      {broken, cam("Desk", 9, {kYuyv480}, {filled(640 * 480 * 2, 128)}), cam("Face", 2, {kMjpeg480}, {fixture_jpeg()})}));
  Inbox<std::pair<std::size_t, RgbImage>> inbox;
  camera_preview_thread(sys, camera_list_devices(*sys),
                        [&](std::size_t p, RgbImage thumb) { inbox.put({p, std::move(thumb)}); }, quick_preview());
  ASSERT_TRUE(inbox.wait_for_count(2));
  const auto items = inbox.items();
  EXPECT_EQ(items[0].first, 1u);
  EXPECT_EQ(items[0].second.width, 144u);
  EXPECT_EQ(items[0].second.height, 108u);
  EXPECT_EQ(items[1].first, 2u);
  EXPECT_EQ(items[1].second.width, 92u);

  // No camera: nothing to grab, nothing handed over.
  FakeCameraSystem none({});
  int handed = 0;
  camera_preview_thread_run(none, camera_list_devices(none), [&](std::size_t, RgbImage) { ++handed; });
  EXPECT_EQ(handed, 0);
}

}  // namespace
}  // namespace talvor
