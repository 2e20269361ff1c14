#include "tracking/camera_controller.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <cstdio>
#include <thread>

#include "marker_folder.h"
#include "native/camera_fake.h"
#include "tracking/camera_lists.h"

using namespace std::chrono_literals;

namespace talvor {
namespace {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kW = 64, kH = 48;
const CameraMode kYuyvSmall{PixelFormat::Yuyv, kW, kH, 1, 30};

// A YUYV frame of one grey level: bright frames show a face to the
// scripted pipeline below, dark ones none.
Bytes grey_frame(std::uint8_t y) {
  std::vector<std::uint8_t> f(kW * kH * 2);
  for (std::size_t i = 0; i < f.size(); i += 2) {
    f[i] = y;
    f[i + 1] = 128;
  }
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(f));
}
const Bytes kFace = grey_frame(235);
const Bytes kNoFace = grey_frame(16);

Bytes fixture_jpeg() {
  std::ifstream in(TALVOR_FACE_FIXTURE, std::ios::binary);
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

FakeCameraScript cam(std::string name, std::uint32_t index, std::vector<Bytes> frames = {kFace},
                     std::vector<CameraMode> modes = {kYuyvSmall}) {
  FakeCameraScript c;
  c.name = std::move(name);
  c.index = index;
  c.modes = std::move(modes);
  c.frames = std::move(frames);
  c.frame_interval = 2ms;
  return c;
}

// Face when the first pixel is bright; fixed pose values.
class ScriptedFace final : public FacePipeline {
 public:
  FaceResult run(std::span<const std::uint8_t> rgb, int, int) override {
    FaceResult r;
    if (rgb[0] < 128) return r;
    r.landmarks.emplace();
    for (std::size_t i = 0; i < r.blendshapes.size(); ++i) r.blendshapes[i] = static_cast<float>(i) / 100;
    r.rotation = {0.1f, 0.2f, 0.3f, 0.927362f};
    r.translation = {0.01f, 0.02f, 0.5f};
    r.score = 0.5f;
    return r;
  }
};

Result<std::unique_ptr<FacePipeline>> scripted_face() {
  return std::unique_ptr<FacePipeline>(std::make_unique<ScriptedFace>());
}

// Records status writes and standard-error lines.
struct Recorder {
  std::mutex mu;
  std::vector<std::string> statuses;
  std::vector<std::string> errors;

  std::vector<std::string> get_statuses() {
    std::lock_guard lk(mu);
    return statuses;
  }
  std::vector<std::string> get_errors() {
    std::lock_guard lk(mu);
    return errors;
  }
};

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 30s) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return pred();
}

struct Rig {
  explicit Rig(FakeCameraSystemScript script, CameraTimings timings = {}) {
    cameras = std::make_shared<FakeCameraSystem>(std::move(script), timings);
  }

  // The callbacks hold the recorder, not the rig: a detached capture thread
  // may finish after the rig is gone.
  CaptureEnvironment env() {
    CaptureEnvironment e;
    e.cameras = cameras;
    e.load_face = scripted_face;
    e.read_env = [debug = debug](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "TLVR_DEBUG") return debug;
      return std::nullopt;
    };
    e.write_stderr = [rec = rec](const std::string& line) {
      std::lock_guard lk(rec->mu);
      rec->errors.push_back(line);
    };
    e.on_status = [rec = rec](const std::string& s) {
      std::lock_guard lk(rec->mu);
      rec->statuses.push_back(s);
    };
    e.frame_poll = 20ms;
    return e;
  }

  std::uint64_t frames(CameraController& c) {
    std::lock_guard lk(c.slot->mutex);
    return c.slot->frame_count;
  }
  std::int32_t slot_kind(CameraController& c) {
    std::lock_guard lk(c.slot->mutex);
    return c.slot->sample.kind;
  }

  std::shared_ptr<FakeCameraSystem> cameras;
  std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
  std::optional<std::string> debug;
};

std::vector<std::string> opening_statuses(const std::string& name) {
  return {"looking for cameras…", "opening " + name + "…", "camera: " + name,
          "camera: " + name + " (loading face model…)", "camera: " + name};
}

TEST(CameraControllerTest, StatusesInOrderAndFaceSamplesWithTheirFlips) {
  Rig rig(fake_script({cam("Desk Cam", 0), cam("Side Cam", 3)}));
  auto c = camera_controller_new(rig.env());
  camera_controller_set_camera(*c, "Side Cam");
  EXPECT_EQ(rig.cameras->list_count(), 0);  // not running: nothing starts
  camera_controller_set_running(*c, true);
  ASSERT_TRUE(eventually([&] { return rig.slot_kind(*c) == 1; }));
  EXPECT_EQ(rig.rec->get_statuses(), opening_statuses("Side Cam"));
  EXPECT_EQ(camera_status_text(*c), "camera: Side Cam");

  FaceSample s;
  std::uint64_t frames = 0;
  read_latest_face_sample(*c, s, frames);
  EXPECT_EQ(s.kind, 1);
  EXPECT_GT(frames, 0u);
  EXPECT_FLOAT_EQ(s.rotation.x, 0.1f);
  EXPECT_FLOAT_EQ(s.rotation.y, -0.2f);
  EXPECT_FLOAT_EQ(s.rotation.z, -0.3f);
  EXPECT_FLOAT_EQ(s.rotation.w, 0.927362f);
  EXPECT_FLOAT_EQ(s.translation.x, -0.01f);
  EXPECT_FLOAT_EQ(s.translation.y, 0.02f);
  EXPECT_FLOAT_EQ(s.translation.z, 0.5f);
  EXPECT_EQ(s.has_face, 1);
  EXPECT_EQ(s.low_confidence, 1);  // score 0.5
  // Blendshape i carries i / 100.
  const float eyes[] = {s.eyes.eye_blink_left,    s.eyes.eye_blink_right,    s.eyes.eye_look_in_left,
                        s.eyes.eye_look_out_left, s.eyes.eye_look_in_right,  s.eyes.eye_look_out_right,
                        s.eyes.eye_look_up_left,  s.eyes.eye_look_up_right,  s.eyes.eye_look_down_left,
                        s.eyes.eye_look_down_right};
  const int want[] = {9, 10, 13, 15, 14, 16, 17, 18, 11, 12};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(eyes[i], want[i] / 100.0f) << i;

  // Off: kind 2 and nothing else of the caller's record is written.
  camera_controller_set_running(*c, false);
  FaceSample mine;
  mine.rotation = {9, 9, 9, 9};
  mine.eyes.eye_blink_left = 0.42f;
  std::uint64_t mine_frames = 77;
  read_latest_face_sample(*c, mine, mine_frames);
  EXPECT_EQ(mine.kind, 2);
  EXPECT_FLOAT_EQ(mine.rotation.x, 9);
  EXPECT_FLOAT_EQ(mine.eyes.eye_blink_left, 0.42f);
  EXPECT_EQ(mine_frames, 77u);
  ASSERT_TRUE(eventually([&] { return !rig.cameras->streaming(3); }));
  EXPECT_TRUE(rig.rec->get_errors().empty());
}

TEST(CameraControllerTest, EmptyOrUnknownNameOpensTheFirstCamera) {
  const std::pair<const char*, const char*> cases[] = {{"", "Desk Cam"}, {"Nobody", "Desk Cam"},
                                                       {"desk cam", "Desk Cam"}, {"Side Cam", "Side Cam"}};
  for (const auto& [configured, opened] : cases) {
    Rig rig(fake_script({cam("Desk Cam", 5), cam("Side Cam", 1)}));
    auto c = camera_controller_new(rig.env());
    camera_controller_set_camera(*c, configured);
    camera_controller_set_running(*c, true);
    ASSERT_TRUE(eventually([&] { return rig.frames(*c) > 0; })) << configured;
    EXPECT_EQ(rig.rec->get_statuses(), opening_statuses(opened)) << configured;
  }
}

TEST(CameraControllerTest, CameraNamedInBytesThatAreNotUtf8OpensByTheNameTheWindowKeeps) {
  // The window holds names as Unicode text: a byte that is no UTF-8 comes
  // back from it as U+FFFD, and that is the name the settings keep.
  Rig rig(fake_script({cam("Desk Cam", 0), cam("Side \xE9 Cam", 1)}));
  const std::string kept = "Side \xEF\xBF\xBD Cam";
  EXPECT_EQ(camera_list_devices(*rig.cameras)[1].name, kept);
  auto c = camera_controller_new(rig.env());
  camera_controller_set_camera(*c, kept);
  camera_controller_set_running(*c, true);
  ASSERT_TRUE(eventually([&] { return rig.frames(*c) > 0; }));
  EXPECT_EQ(rig.rec->get_statuses(), opening_statuses(kept));
  EXPECT_EQ(rig.cameras->open_count(0), 0);
  EXPECT_GT(rig.cameras->open_count(1), 0);
}

TEST(CameraControllerTest, ErrorsEndTheThreadAsStatusAndStderrLine) {
  auto refuses_all = cam("Grey Cam", 0, {kFace}, {{PixelFormat::Grey, 1280, 720, 1, 30}});
  auto no_stream = cam("Busy Cam", 0, {kFace}, {{PixelFormat::Mjpeg, 1280, 720, 1, 30}});
  no_stream.start_error = "no USB bandwidth";
  auto read_fails = cam("Flaky Cam", 0);
  read_fails.read_error_after = 2;
  auto short_frames = cam("Short Cam", 0, {std::make_shared<const std::vector<std::uint8_t>>(10, 0)});
  auto vanishing = cam("Gone Cam", 0, {kFace, kFace});
  vanishing.after_last = FakeAfterLast::Vanish;

  struct Case {
    FakeCameraSystemScript script;
    bool load_fails;
    std::string error;
  };
  const std::vector<Case> cases = {
      {fake_script({}), false, "no camera found (or camera access was denied)"},
      {fake_script({cam("A", 0)}, "enumeration failed"), false, "no camera found (or camera access was denied)"},
      // All five candidates fail; the text is the fifth one's.
      {fake_script({refuses_all}), false, "open Grey Cam: the camera offers no 1280x720 at its highest frame rate"},
      {fake_script({no_stream}), false, "open Busy Cam: no USB bandwidth"},
      {fake_script({cam("Desk Cam", 0)}), true, "the face models are broken"},
      {fake_script({read_fails}), false, "read: the camera failed to deliver a frame"},
      {fake_script({short_frames}), false, "decode: the frame is too short (10 bytes, 6144 needed)"},
      {fake_script({vanishing}), false, "read: the camera was disconnected"},
  };
  for (const auto& k : cases) {
    Rig rig(k.script);
    auto env = rig.env();
    if (k.load_fails) {
      env.load_face = [] { return Result<std::unique_ptr<FacePipeline>>(make_error("the face models are broken")); };
    }
    auto c = camera_controller_new(env);
    camera_controller_set_running(*c, true);
    ASSERT_TRUE(eventually([&] { return camera_status_text(*c) == k.error; })) << k.error << " / "
                                                                               << camera_status_text(*c);
    ASSERT_TRUE(eventually([&] { return rig.slot_kind(*c) == 2; }));
    EXPECT_EQ(rig.rec->get_errors(), std::vector<std::string>{"[camera] " + k.error + "\n"});
    FaceSample s;
    std::uint64_t frames = 0;
    read_latest_face_sample(*c, s, frames);
    EXPECT_EQ(s.kind, 0);  // running, but no fresh sample: neutral
  }
}

TEST(CameraControllerTest, FreshnessOnTheInjectedClock) {
  auto now = std::make_shared<Clock::time_point>(Clock::time_point{} + 1000h);
  CaptureEnvironment env;
  env.cameras = std::make_shared<FakeCameraSystem>(fake_script({}));
  env.now = [now] { return *now; };
  auto c = camera_controller_new(env);
  c->running = true;  // as if a thread ran: the slot is filled by hand below
  const auto written = *now;
  {
    std::lock_guard lk(c->slot->mutex);
    c->slot->sample_time = written;
    c->slot->sample.kind = 1;
    c->slot->sample.rotation = {0.5f, 0.5f, 0.5f, 0.5f};
    c->slot->sample.translation = {1, 2, 3};
    c->slot->sample.has_face = 1;
    c->slot->sample.low_confidence = 1;
    c->slot->sample.eyes.eye_blink_left = 0.9f;
    c->slot->frame_count = 12;
  }
  struct Case {
    std::chrono::milliseconds age;
    std::int32_t kind;
  } cases[] = {{0ms, 1}, {399ms, 1}, {400ms, 0}, {5000ms, 0}};
  for (const auto& k : cases) {
    *now = written + k.age;
    FaceSample s;
    s.eyes.eye_blink_left = 0.25f;
    s.eyes.eye_look_down_right = 0.75f;
    std::uint64_t frames = 0;
    read_latest_face_sample(*c, s, frames);
    EXPECT_EQ(s.kind, k.kind) << k.age.count();
    EXPECT_EQ(frames, 12u);
    if (k.kind == 1) {
      EXPECT_FLOAT_EQ(s.rotation.x, 0.5f);
      EXPECT_FLOAT_EQ(s.eyes.eye_blink_left, 0.9f);
      continue;
    }
    EXPECT_FLOAT_EQ(s.rotation.x, 0);
    EXPECT_FLOAT_EQ(s.rotation.w, 1);
    EXPECT_FLOAT_EQ(s.translation.z, 0);
    EXPECT_EQ(s.has_face, 0);
    EXPECT_EQ(s.low_confidence, 0);
    EXPECT_FLOAT_EQ(s.eyes.eye_blink_left, 0.25f);  // the caller's own
    EXPECT_FLOAT_EQ(s.eyes.eye_look_down_right, 0.75f);
  }
  // No face in the latest frame: neutral at once.
  *now = written;
  {
    std::lock_guard lk(c->slot->mutex);
    c->slot->sample.kind = 2;
  }
  FaceSample s;
  std::uint64_t frames = 0;
  read_latest_face_sample(*c, s, frames);
  EXPECT_EQ(s.kind, 0);
  c->running = false;
}

TEST(CameraControllerTest, FrameWithoutFaceOnlySetsKindTwo) {
  auto tick = std::make_shared<std::atomic<int>>(0);
  Rig rig(fake_script({[] {
    auto c = cam("Desk Cam", 0, {kFace, kNoFace, kNoFace});
    c.after_last = FakeAfterLast::Stall;
    return c;
  }()}));
  auto env = rig.env();
  env.now = [tick] { return Clock::time_point{} + std::chrono::milliseconds(++*tick); };
  auto c = camera_controller_new(env);
  camera_controller_set_running(*c, true);
  ASSERT_TRUE(eventually([&] { return rig.frames(*c) == 3; }));
  std::lock_guard lk(c->slot->mutex);
  EXPECT_EQ(c->slot->sample.kind, 2);
  EXPECT_EQ(c->slot->sample.has_face, 1);  // the face frame's fields stay
  EXPECT_FLOAT_EQ(c->slot->sample.rotation.x, 0.1f);
  ASSERT_TRUE(c->slot->sample_time.has_value());
  EXPECT_LT(*c->slot->sample_time, env.now());  // written by the first frame only
}

TEST(CameraControllerTest, UnchangedSettingsRestartNothing) {
  Rig rig(fake_script({cam("Desk Cam", 0)}));
  auto c = camera_controller_new(rig.env());
  camera_controller_restart(*c);  // not running: nothing
  camera_controller_set_resolution(*c, 1);
  camera_controller_set_camera(*c, "Desk Cam");
  EXPECT_EQ(rig.cameras->list_count(), 0);
  camera_controller_set_running(*c, true);
  camera_controller_set_running(*c, true);
  ASSERT_TRUE(eventually([&] { return rig.frames(*c) > 0; }));
  const auto flag = c->stop_flag;
  camera_controller_set_camera(*c, "Desk Cam");
  camera_controller_set_resolution(*c, 1);
  EXPECT_EQ(c->stop_flag, flag);
  EXPECT_FALSE(flag->load());
  EXPECT_EQ(rig.cameras->list_count(), 1);
  EXPECT_EQ(rig.rec->get_statuses().size(), 5u);

  camera_controller_restart(*c);  // restarts whenever running
  EXPECT_TRUE(flag->load());
  EXPECT_NE(c->stop_flag, flag);
  ASSERT_TRUE(eventually([&] { return rig.rec->get_statuses().size() == 10; }));
}

TEST(CameraControllerTest, ResolutionChangeOpensTheCameraWhileTheOldStreamWindsDown) {
  // Exclusive streaming as on a real device, MJPEG at both sizes, frames
  // every 30 ms: the new thread's open meets the old thread's stream.
  auto desk = cam("Desk Cam", 0, {fixture_jpeg()},
                  {{PixelFormat::Mjpeg, 1280, 720, 1, 30}, {PixelFormat::Mjpeg, 640, 480, 1, 30}});
  desk.frame_interval = 30ms;
  // The busy retry outlasts any scheduling delay of the old thread's last frame.
  Rig rig(fake_script({desk}), CameraTimings{60000ms, 5ms});
  auto env = rig.env();
  // The old thread's frame wait outlasts the test, so only a frame ends it.
  env.frame_poll = 300s;
  auto c = camera_controller_new(env);
  camera_controller_set_running(*c, true);
  ASSERT_TRUE(eventually([&] { return rig.frames(*c) > 0; }));
  const int opens = rig.cameras->open_count(0);
  // A silent camera holds the old thread in its frame wait, still streaming.
  rig.cameras->set_paused(0, true);
  ASSERT_TRUE(eventually([&] { return rig.cameras->waiting_reads(0) == 1; }));
  // The new thread's first open sees the old stream, then lets the old
  // thread take one more frame, after which it finds its stop flag.
  auto streaming_at_open = std::make_shared<std::atomic<int>>(-1);
  rig.cameras->set_on_open([cameras = rig.cameras.get(), streaming_at_open](std::uint32_t index) {
    int none = -1;
    streaming_at_open->compare_exchange_strong(none, cameras->streaming(index) ? 1 : 0);
    cameras->set_paused(index, false);
  });
  camera_controller_set_resolution(*c, 1);
  ASSERT_TRUE(eventually([&] { return rig.rec->get_statuses().size() >= 10; }, 120s));
  EXPECT_EQ(streaming_at_open->load(), 1);
  auto statuses = rig.rec->get_statuses();
  const auto want = opening_statuses("Desk Cam");
  EXPECT_EQ(std::vector<std::string>(statuses.begin() + 5, statuses.end()), want);
  EXPECT_EQ(rig.cameras->open_count(0), opens + 1);  // the first candidate, once the old stream stopped
  const auto before = rig.frames(*c);
  ASSERT_TRUE(eventually([&] { return rig.frames(*c) > before; }));
  EXPECT_TRUE(rig.rec->get_errors().empty());
}

// Holds every capture thread inside its face run while closed.
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool closed = false;
  int held = 0;

  void pass() {
    std::unique_lock lk(mu);
    ++held;
    cv.notify_all();
    cv.wait(lk, [&] { return !closed; });
    --held;
  }
  void set_closed(bool c) {
    std::lock_guard lk(mu);
    closed = c;
    cv.notify_all();
  }
  int holding() {
    std::lock_guard lk(mu);
    return held;
  }
};

class GatedFace final : public FacePipeline {
 public:
  explicit GatedFace(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  FaceResult run(std::span<const std::uint8_t> rgb, int w, int h) override {
    gate_->pass();
    return face_.run(rgb, w, h);
  }

 private:
  std::shared_ptr<Gate> gate_;
  ScriptedFace face_;
};

TEST(CameraControllerTest, ReleasingOrSwitchingOffStopsTheThreadForGood) {
  // The thread is inside a face frame when the controller stops it; the
  // frame it finishes afterwards must not reach the slot, or the tracker
  // would take a stopped camera's last frame as fresh.
  enum class Stop { Release, SwitchOff };
  for (const Stop how : {Stop::Release, Stop::SwitchOff}) {
    Rig rig(fake_script({cam("Desk Cam", 0)}));
    auto gate = std::make_shared<Gate>();
    auto env = rig.env();
    env.load_face = [gate]() -> Result<std::unique_ptr<FacePipeline>> {
      return std::unique_ptr<FacePipeline>(std::make_unique<GatedFace>(gate));
    };
    auto c = camera_controller_new(env);
    camera_controller_set_running(*c, true);
    ASSERT_TRUE(eventually([&] { return rig.slot_kind(*c) == 1; }));
    gate->set_closed(true);
    ASSERT_TRUE(eventually([&] { return gate->holding() == 1; }));
    const auto flag = c->stop_flag;
    const auto slot = c->slot;
    std::uint64_t frames;
    {
      std::lock_guard lk(slot->mutex);
      frames = slot->frame_count;
    }
    if (how == Stop::Release) {
      c.reset();
    } else {
      camera_controller_set_running(*c, false);
    }
    EXPECT_TRUE(flag->load());
    gate->set_closed(false);
    // The stream stops only after the held frame's slot step.
    ASSERT_TRUE(eventually([&] { return !rig.cameras->streaming(0); }));
    std::lock_guard lk(slot->mutex);
    EXPECT_EQ(slot->sample.kind, 2);
    EXPECT_EQ(slot->frame_count, frames);
  }
}

TEST(CameraControllerTest, DebugLineOncePerSecondWindowOnlyWhenSet) {
  for (const bool set : {false, true}) {
    Rig rig(fake_script({cam("Desk Cam", 0)}));
    if (set) rig.debug = "";
    auto env = rig.env();
    auto tick = std::make_shared<std::atomic<int>>(0);
    env.now = [tick] { return Clock::time_point{} + std::chrono::milliseconds(250 * ++*tick); };
    auto c = camera_controller_new(env);
    camera_controller_set_running(*c, true);
    ASSERT_TRUE(eventually([&] { return rig.frames(*c) > 12; }));
    camera_controller_set_running(*c, false);
    ASSERT_TRUE(eventually([&] { return !rig.cameras->streaming(0); }));
    const auto lines = rig.rec->get_errors();
    if (!set) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_GE(lines.size(), 2u);
    // Four frames a window on a clock that moves 250 ms a read.
    const std::string head = "[camera] 64x48 4 fps, face in 4, ";
    const std::string tail = ", pos cm x 1.0 y 2.0 z 50.0\n";
    for (const auto& l : lines) {
      ASSERT_GT(l.size(), head.size() + tail.size()) << l;
      EXPECT_EQ(l.substr(0, head.size()), head) << l;
      EXPECT_EQ(l.substr(l.size() - tail.size()), tail) << l;
      double ms, yaw, pitch, roll;
      EXPECT_EQ(std::sscanf(l.c_str() + head.size(), "%lf ms/frame, yaw %lf pitch %lf roll %lf", &ms, &yaw, &pitch,
                            &roll),
                4)
          << l;
      EXPECT_NEAR(yaw, 25.6, 0.1) << l;  // the scripted rotation's angles
      EXPECT_NEAR(pitch, 3.8, 0.1) << l;
      EXPECT_NEAR(roll, 36.7, 0.1) << l;
    }
  }
}

TEST(CameraControllerTest, MarkersExistOnlyDuringOpeningAndLoading) {
  const test::MarkerFolder folder("capture");
  auto markers = [&] { return folder.markers(); };
  for (const bool load_fails : {false, true}) {
    Rig rig(fake_script({cam("Desk Cam", 0)}));
    std::vector<std::vector<std::string>> at_open, at_load;
    rig.cameras->set_on_open([&](std::uint32_t) { at_open.push_back(markers()); });
    auto env = rig.env();
    env.load_face = [&, load_fails]() -> Result<std::unique_ptr<FacePipeline>> {
      at_load.push_back(markers());
      if (load_fails) return make_error("broken");
      return scripted_face();
    };
    auto c = camera_controller_new(env);
    camera_controller_set_running(*c, true);
    if (load_fails) {
      ASSERT_TRUE(eventually([&] { return camera_status_text(*c) == "broken"; }));
    } else {
      ASSERT_TRUE(eventually([&] { return rig.frames(*c) > 0; }));
    }
    ASSERT_FALSE(at_open.empty());
    EXPECT_EQ(at_open[0], std::vector<std::string>{"opening camera Desk Cam"});
    ASSERT_EQ(at_load.size(), 1u);
    EXPECT_EQ(at_load[0], std::vector<std::string>{"loading the face model"});
    EXPECT_TRUE(markers().empty());
    camera_controller_set_running(*c, false);
    ASSERT_TRUE(eventually([&] { return !rig.cameras->streaming(0); }));
  }
}

TEST(CameraControllerTest, OpeningMarkerEndsWhenNoCandidateOpens) {
  const test::MarkerFolder folder("capture-open-fails");
  auto broken = cam("Broken Cam", 0);
  broken.open_error = "access denied";
  Rig rig(fake_script({broken}));
  std::vector<std::vector<std::string>> at_open;
  rig.cameras->set_on_open([&](std::uint32_t) { at_open.push_back(folder.markers()); });
  auto c = camera_controller_new(rig.env());
  camera_controller_set_running(*c, true);
  ASSERT_TRUE(eventually([&] { return camera_status_text(*c) == "open Broken Cam: access denied"; }));
  ASSERT_TRUE(eventually([&] { return rig.slot_kind(*c) == 2; }));
  ASSERT_EQ(at_open.size(), 5u);  // every candidate tried inside the one marker
  for (const auto& m : at_open) EXPECT_EQ(m, std::vector<std::string>{"opening camera Broken Cam"});
  EXPECT_TRUE(folder.markers().empty());
}

// The real models on the real face photo, delivered as MJPEG frames.
TEST(CameraControllerRealModelsTest, FixtureFramesGiveFreshFaceSamples) {
  auto desk = cam("Desk Cam", 0, {fixture_jpeg()}, {{PixelFormat::Mjpeg, 1280, 720, 1, 30}});
  desk.frame_interval = 10ms;
  Rig rig(fake_script({desk}));
  auto env = rig.env();
  env.load_face = load_embedded_face_pipeline;
  auto c = camera_controller_new(env);
  camera_controller_set_running(*c, true);
  ASSERT_TRUE(eventually([&] { return rig.slot_kind(*c) == 1; }, 120s)) << camera_status_text(*c);
  EXPECT_EQ(rig.rec->get_statuses(), opening_statuses("Desk Cam"));
  FaceSample s;
  std::uint64_t frames = 0;
  read_latest_face_sample(*c, s, frames);
  EXPECT_EQ(s.kind, 1);
  EXPECT_EQ(s.has_face, 1);
  EXPECT_EQ(s.low_confidence, 0);
  EXPECT_LT(s.translation.z, 0.0f);  // in front of the camera, whose z points to the viewer
  EXPECT_NEAR(s.rotation.x * s.rotation.x + s.rotation.y * s.rotation.y + s.rotation.z * s.rotation.z +
                  s.rotation.w * s.rotation.w,
              1.0, 1e-3);
  camera_controller_set_running(*c, false);
  ASSERT_TRUE(eventually([&] { return !rig.cameras->streaming(0); }, 60s));
}

}  // namespace
}  // namespace talvor
