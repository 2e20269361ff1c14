#include "native/camera_fake.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace talvor {
namespace {

std::shared_ptr<const std::vector<std::uint8_t>> bytes(std::initializer_list<std::uint8_t> b) {
  return std::make_shared<const std::vector<std::uint8_t>>(b);
}

const CameraMode kMjpeg720{PixelFormat::Mjpeg, 1280, 720, 1, 30};
const CameraMode kYuyv480{PixelFormat::Yuyv, 640, 480, 1, 30};

FakeCameraScript camera(std::string name, std::uint32_t index) {
  FakeCameraScript c;
  c.name = std::move(name);
  c.index = index;
  c.modes = {kMjpeg720, kYuyv480};
  c.frames = {bytes({1}), bytes({2}), bytes({3})};
  return c;
}

const CameraTimings kQuickBusy{200ms, 5ms};

std::unique_ptr<CameraDevice> started(FakeCameraSystem& sys, std::uint32_t index, CameraMode mode = kMjpeg720) {
  auto dev = sys.open(index);
  EXPECT_TRUE(dev.ok());
  if (!dev) return nullptr;
  EXPECT_TRUE((*dev)->configure(mode).ok());
  EXPECT_TRUE((*dev)->start().ok());
  return std::move(*dev);
}

TEST(FakeCameraTest, ListsScriptedCamerasAndDeliversFramesInTheConfiguredMode) {
  FakeCameraSystem sys(fake_script({camera("Desk Cam", 4), camera("Side Cam", 7)}));
  auto list = sys.list_devices();
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].name, "Desk Cam");
  EXPECT_EQ((*list)[1].index, 7u);

  auto dev = started(sys, 7, kYuyv480);
  RawFrame f;
  std::vector<std::uint8_t> seen;
  for (int i = 0; i < 4; ++i) {
    auto got = dev->read_frame(f, 100ms);
    ASSERT_TRUE(got.ok());
    ASSERT_TRUE(*got);
    seen.push_back(f.data.at(0));
  }
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{1, 2, 3, 1}));  // loops
  EXPECT_EQ(f.format, PixelFormat::Yuyv);
  EXPECT_EQ(f.width, 640u);
  EXPECT_EQ(f.stride, 1280u);
  EXPECT_EQ(sys.frames_delivered(7), 4u);
  EXPECT_EQ(sys.list_count(), 1);
  EXPECT_EQ(sys.open_count(7), 1);
}

TEST(FakeCameraTest, EndOfFramesStallsOrVanishes) {
  auto stall = camera("Stall", 0);
  stall.after_last = FakeAfterLast::Stall;
  auto vanish = camera("Vanish", 1);
  vanish.after_last = FakeAfterLast::Vanish;
  FakeCameraSystem sys(fake_script({stall, vanish}));
  RawFrame f;

  auto s = started(sys, 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(*s->read_frame(f, 100ms));
  auto quiet = s->read_frame(f, 20ms);
  ASSERT_TRUE(quiet.ok());
  EXPECT_FALSE(*quiet);  // a silent camera is not an error

  auto v = started(sys, 1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(*v->read_frame(f, 100ms));
  auto gone = v->read_frame(f, 20ms);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "the camera was disconnected");
  EXPECT_EQ(sys.list_devices()->size(), 1u);  // gone from the list too
}

TEST(FakeCameraTest, PausedCameraWakesWhenResumed) {
  FakeCameraSystem sys(fake_script({camera("Cam", 0)}));
  auto dev = started(sys, 0);
  sys.set_paused(0, true);
  RawFrame f;
  EXPECT_FALSE(*dev->read_frame(f, 10ms));
  std::thread resume([&] {
    std::this_thread::sleep_for(20ms);
    sys.set_paused(0, false);
  });
  auto got = dev->read_frame(f, 10s);
  resume.join();
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE(*got);
}

TEST(FakeCameraTest, ScriptedFailures) {
  auto open_fails = camera("A", 0);
  open_fails.open_error = "access denied";
  auto refuses = camera("B", 1);
  refuses.refused_formats = {PixelFormat::Mjpeg};
  auto start_fails = camera("C", 2);
  start_fails.start_error = "no bandwidth";
  auto read_fails = camera("D", 3);
  read_fails.read_error_after = 1;
  FakeCameraSystem sys(fake_script({open_fails, refuses, start_fails, read_fails}));

  EXPECT_EQ(sys.open(0).error(), "access denied");
  EXPECT_EQ(sys.open(9).error(), "no camera with index 9");
  auto b = sys.open(1);
  EXPECT_EQ((*b)->configure(kMjpeg720).error(), "the camera refused the MJPG format");
  EXPECT_TRUE((*b)->configure(kYuyv480).ok());
  auto c = sys.open(2);
  ASSERT_TRUE((*c)->configure(kMjpeg720).ok());
  EXPECT_EQ((*c)->start().error(), "no bandwidth");
  auto d = started(sys, 3);
  RawFrame f;
  EXPECT_TRUE(*d->read_frame(f, 100ms));
  EXPECT_FALSE(d->read_frame(f, 100ms).ok());

  FakeCameraSystem broken(fake_script({}, "enumeration failed"));
  EXPECT_EQ(broken.list_devices().error(), "enumeration failed");
}

TEST(FakeCameraTest, StreamingIsExclusiveAndABusyOpenWaitsForTheOldStream) {
  FakeCameraSystem sys(fake_script({camera("Cam", 0)}), kQuickBusy);
  auto first = started(sys, 0);
  EXPECT_TRUE(sys.streaming(0));

  auto second = sys.open(0);
  ASSERT_TRUE(second.ok());
  auto busy = (*second)->configure(kMjpeg720);
  ASSERT_FALSE(busy.ok());
  EXPECT_NE(busy.error().find("busy"), std::string::npos);

  // The old stream stops while the new handle is still retrying.
  std::thread old([&] {
    std::this_thread::sleep_for(30ms);
    first.reset();
  });
  auto later = (*second)->configure(kMjpeg720);
  old.join();
  ASSERT_TRUE(later.ok()) << later.error();
  EXPECT_TRUE((*second)->start().ok());
  EXPECT_TRUE(sys.streaming(0));
}

TEST(FakeCameraTest, UnplugEndsReadsAndOpens) {
  FakeCameraSystem sys(fake_script({camera("Cam", 0)}));
  auto dev = started(sys, 0);
  sys.unplug(0);
  RawFrame f;
  EXPECT_EQ(dev->read_frame(f, 10ms).error(), "the camera was disconnected");
  EXPECT_FALSE(sys.open(0).ok());
  EXPECT_TRUE(sys.list_devices()->empty());
}

TEST(RetryWhileBusyTest, RetriesOnlyBusyFailuresWithinTheTime) {
  int calls = 0;
  auto not_busy = retry_while_busy(
      [&](bool& busy) -> std::string {
        ++calls;
        busy = false;
        return "refused";
      },
      kQuickBusy);
  EXPECT_EQ(not_busy.error(), "refused");
  EXPECT_EQ(calls, 1);

  calls = 0;
  auto third = retry_while_busy(
      [&](bool& busy) -> std::string {
        busy = true;
        return ++calls < 3 ? "busy" : "";
      },
      kQuickBusy);
  EXPECT_TRUE(third.ok());
  EXPECT_EQ(calls, 3);

  auto forever = retry_while_busy(
      [&](bool& busy) -> std::string {
        busy = true;
        return "still busy";
      },
      CameraTimings{20ms, 5ms});
  EXPECT_EQ(forever.error(), "still busy");
}

class FakeScriptFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("talvor-fakecam-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "frames");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(FakeScriptFileTest, LoadsCamerasModesFramesAndOptions) {
  write("frames/a.raw", "AB");
  const auto script = write("cams.json", R"({"cameras": [
      {"name": "Desk Cam", "index": 3,
       "modes": [{"format": "MJPG", "width": 1280, "height": 720, "fps": 30},
                 {"format": "YUYV", "width": 640, "height": 480, "fps": 7.5}],
       "frames": ["frames/a.raw"], "frame_interval_ms": 33, "after_last": "stall",
       "refuse": ["YUYV"], "read_error_after": 5, "exclusive": false},
      {"name": "Second"}]})");
  auto loaded = fake_camera_script_load(script);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  ASSERT_EQ(loaded->cameras.size(), 2u);
  const auto& c = loaded->cameras[0];
  EXPECT_EQ(c.name, "Desk Cam");
  EXPECT_EQ(c.index, 3u);
  ASSERT_EQ(c.modes.size(), 2u);
  EXPECT_EQ(c.modes[0], kMjpeg720);
  EXPECT_DOUBLE_EQ(c.modes[1].fps(), 7.5);
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_EQ(*c.frames[0], (std::vector<std::uint8_t>{'A', 'B'}));
  EXPECT_EQ(c.frame_interval, 33ms);
  EXPECT_EQ(c.after_last, FakeAfterLast::Stall);
  EXPECT_EQ(c.refused_formats, std::vector<PixelFormat>{PixelFormat::Yuyv});
  EXPECT_EQ(c.read_error_after, 5);
  EXPECT_FALSE(c.exclusive);
  EXPECT_EQ(loaded->cameras[1].index, 1u);  // position when no index is given
}

TEST_F(FakeScriptFileTest, BadScriptsGiveErrors) {
  struct Case {
    const char* json;
    const char* needle;
  } cases[] = {
      {"{not json", "cams.json"},
      {R"({"cameras": [{"name": "A", "modes": [{"format": "H264", "width": 1, "height": 1}]}]})", "H264"},
      {R"({"cameras": [{"name": "A", "frames": ["missing.jpg"]}]})", "missing.jpg"},
      {R"({"cameras": [{"name": "A", "after_last": "explode"}]})", "after_last"},
      {R"({"cameras": [{"index": 1}]})", "cams.json"},
  };
  for (const auto& c : cases) {
    auto loaded = fake_camera_script_load(write("cams.json", c.json));
    ASSERT_FALSE(loaded.ok()) << c.json;
    EXPECT_NE(loaded.error().find(c.needle), std::string::npos) << loaded.error();
  }
  EXPECT_FALSE(fake_camera_script_load(dir_ / "none.json").ok());
}

}  // namespace
}  // namespace talvor
