// The tracker loop on the real capture thread: fake camera frames of the
// real face photo, the embedded face models, a steady clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "jpeg_encode.h"
#include "native/camera_fake.h"
#include "tracker_fakes.h"
#include "tracking/camera_controller.h"
#include "tracking/frame_decode.h"
#include "tracking/tracker.h"

using namespace std::chrono_literals;

namespace talvor {
namespace {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

Bytes fixture_jpeg() {
  std::ifstream in(TALVOR_FACE_FIXTURE, std::ios::binary);
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

Bytes encode_jpeg(const std::vector<std::uint8_t>& rgb, int w, int h) {
  return std::make_shared<const std::vector<std::uint8_t>>(test::encode_jpeg(rgb, w, h));
}

// A plain grey frame: nothing for the face models to find.
Bytes blank_jpeg() { return encode_jpeg(std::vector<std::uint8_t>(320 * 240 * 3, 120), 320, 240); }

// The face photo moved sideways by `dx` pixels (black comes in).
Bytes shifted_fixture(int dx) {
  RgbImage img;
  EXPECT_TRUE(decode_mjpeg(*fixture_jpeg(), img).ok());
  const int w = static_cast<int>(img.width), h = static_cast<int>(img.height);
  std::vector<std::uint8_t> out(img.pixels.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x - dx;
      if (sx < 0 || sx >= w) continue;
      std::copy_n(&img.pixels[(y * w + sx) * 3], 3, &out[(y * w + x) * 3]);
    }
  return encode_jpeg(out, w, h);
}

TEST(CaptureTrackerTest, NoFaceFollowsTheFramesAndASilentCameraIsStalled) {
  FakeCameraScript desk;
  desk.name = "Desk Cam";
  desk.modes = {{PixelFormat::Mjpeg, 1280, 720, 1, 30}};
  desk.frames = {fixture_jpeg()};
  desk.frame_interval = 15ms;
  auto cameras = std::make_shared<FakeCameraSystem>(fake_script({desk}));

  CaptureEnvironment env;
  env.cameras = cameras;
  env.read_env = [](const char*) { return std::optional<std::string>(); };
  env.write_stderr = [](const std::string&) {};
  auto camera = std::make_shared<CameraControllerPort>(env);

  auto output = std::make_shared<testing::FakeOutput>();
  output->trackir = true;  // zero base: no view reads from a simulator
  auto [tx, rx] = make_tracker_command_channel();
  TrackerOptions options;
  options.timings.countdown = 0.2;
  options.timings.status_period = 0;  // every tick's state is posted, so no wait can slip past one
  options.read_env = [](const char*) { return std::optional<std::string>(); };  // TLVR_SIMULATED unset
  options.write_stderr = [](const std::string&) {};
  TrackerStatus last;
  options.post_status = [&](TrackerStatus s) {
    last = std::move(s);
  };
  Tracker tracker(std::move(rx),
                  TrackerPorts{output, std::make_shared<testing::FakePilotsHead>(),
                               std::make_shared<testing::FakeTrackir>(), std::make_shared<testing::FakeSimulator>(),
                               camera},
                  std::move(options));
  ASSERT_FALSE(tracker.state().simulated);

  auto run_until = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      tracker.tick();  // sleeps one real 16 ms period
      if (done()) return true;
    }
    return false;
  };

  TrackerCommandSender sender(std::move(tx));
  (void)send_tracker_command(sender, TrackerCommand::toggle());
  // A face seen, and so the face reference taken from the unmoved photo: the
  // warning is off while running. (`no_face` alone proves nothing: it is
  // false in the tick that begins tracking, before any sample was mapped; a
  // photo moved before the reference would be the reference, and no pose
  // would follow.)
  const auto seen = [&] { return last.running && !last.paused && !last.face_warning; };
  ASSERT_TRUE(run_until(seen, 300s)) << last.camera_status << " running=" << last.running
                                     << " readying=" << last.readying << " no_face=" << last.no_face
                                     << " poses=" << output->poses.size() << " fps=" << last.frames_per_second;
  EXPECT_EQ(last.camera_status, "camera: Desk Cam");

  // The head moves sideways: the mapped pose reaches the output.
  cameras->set_frames(0, {shifted_fixture(60)});
  ASSERT_TRUE(run_until([&] { return !output->poses.empty(); }, 60s));
  EXPECT_FALSE(last.no_face);

  cameras->set_frames(0, {blank_jpeg()});  // the face leaves
  ASSERT_TRUE(run_until([&] { return last.no_face; }, 60s));
  cameras->set_frames(0, {fixture_jpeg()});  // and comes back
  // Frames counted over a whole second, face or not.
  ASSERT_TRUE(run_until([&] { return seen() && last.frames_per_second > 0; }, 60s));
  EXPECT_FALSE(last.camera_stalled);

  cameras->set_paused(0, true);  // the camera stops delivering
  ASSERT_TRUE(run_until([&] { return last.camera_stalled; }, 60s));
  EXPECT_EQ(last.frames_per_second, 0u);
  EXPECT_TRUE(last.no_face);  // the last sample went stale
  EXPECT_EQ(last.camera_status, "camera: Desk Cam");  // a pausing camera does not end the thread

  (void)send_tracker_command(sender, TrackerCommand::stop());
  ASSERT_TRUE(run_until([&] { return !last.running; }, 10s));
  ASSERT_TRUE(run_until([&] { return !cameras->streaming(0); }, 10s));
}

}  // namespace
}  // namespace talvor
