// The real models on the real face photo: detection, region tracking without
// the detector, and a roughly frontal pose.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "face_fixture.h"
#include "face_test_models.h"
#include "jpeg_encode.h"
#include "tracking/face/face_models.h"
#include "tracking/frame_decode.h"

namespace talvor {
namespace {

double facing_angle_deg(const std::array<float, 4>& q) {
  const Eigen::Matrix3d r = Eigen::Quaterniond(q[3], q[0], q[1], q[2]).toRotationMatrix();
  const Eigen::Vector3d forward = r * Eigen::Vector3d::UnitZ();
  return std::acos(std::clamp(forward.z(), -1.0, 1.0)) * 180 / std::numbers::pi;
}

TEST(FaceFixture, FindsTheFaceAndFollowsItWithoutTheDetector) {
  const auto photo = test::decode_jpeg_file(TALVOR_FACE_FIXTURE);
  ASSERT_TRUE(photo) << TALVOR_FACE_FIXTURE;
  struct Case {
    const char* what;
    test::RgbImage frame;
  };
  const Case cases[] = {{"photo", *photo}, {"640x480", test::letterbox(*photo, 640, 480)},
                        {"1280x720", test::letterbox(*photo, 1280, 720)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto loaded = face_models_load();
    ASSERT_TRUE(loaded) << loaded.error();
    FaceModels& m = *loaded;
    EXPECT_EQ(m.landmark_crop, models::landmark_input_size());
    EXPECT_EQ(m.landmark_points, static_cast<size_t>(models::landmark_points()));

    const FaceResult first = run_face_models(m, c.frame.rgb, c.frame.width, c.frame.height);
    ASSERT_TRUE(first.landmarks);
    EXPECT_EQ(first.landmarks->size(), m.landmark_points);
    EXPECT_GE(first.score, 0.5f);
    EXPECT_TRUE(m.region_tracked);
    EXPECT_LT(facing_angle_deg(first.rotation), 15);
    EXPECT_LT(first.translation[2], 0);

    // Frame 2 with a detector that can only fail: the region carries it.
    auto failing = OnnxModel::create(*process_onnx_environment().get(),
                                     face_test::tiny_model("detector_failing"));
    ASSERT_TRUE(failing) << failing.error();
    m.detector_model = std::move(*failing);
    const FaceResult second = run_face_models(m, c.frame.rgb, c.frame.width, c.frame.height);
    ASSERT_TRUE(second.landmarks);
    EXPECT_TRUE(m.region_tracked);
    EXPECT_LT(facing_angle_deg(second.rotation), 15);
    std::printf("%s: score %.3f, facing %.1f deg, translation %.3f %.3f %.3f m\n", c.what,
                second.score, facing_angle_deg(second.rotation), second.translation[0],
                second.translation[1], second.translation[2]);
  }
}

// Degrees between two rotations.
double angle_between_deg(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  const Eigen::Quaterniond qa(a[3], a[0], a[1], a[2]), qb(b[3], b[0], b[1], b[2]);
  return qa.angularDistance(qb) * 180 / std::numbers::pi;
}

// A camera frame that notes what the pipeline reads of it.
class RecordingFrame final : public FaceFrame {
 public:
  explicit RecordingFrame(CameraFrame& frame) : frame_(frame) {}
  int width() const override { return frame_.width(); }
  int height() const override { return frame_.height(); }
  std::optional<FrameView> full(const PixelArea& area) override {
    const bool whole = area.x0 <= 0 && area.y0 <= 0 && area.x1 >= width() && area.y1 >= height();
    reads.push_back(whole ? "whole" : "part");
    return frame_.full(area);
  }
  std::optional<FrameView> reduced(int min_side) override {
    reads.push_back("reduced");
    return frame_.reduced(min_side);
  }
  std::optional<FrameView> reduced_part(const PixelArea& area, int denominator) override {
    reads.push_back("part/" + std::to_string(denominator));
    return frame_.reduced_part(area, denominator);
  }
  std::vector<std::string> reads;

 private:
  CameraFrame& frame_;
};

using Reads = std::vector<std::string>;

// Largest rotation and translation differences between two runs of frames.
struct PoseDifference {
  double degrees = 0, metres = 0;
  void add(const FaceResult& a, const FaceResult& b) {
    degrees = std::max(degrees, angle_between_deg(a.rotation, b.rotation));
    for (int k = 0; k < 3; ++k)
      metres = std::max(metres, static_cast<double>(std::abs(a.translation[k] - b.translation[k])));
  }
};

// The image moved right by one pixel (the left column repeated).
std::vector<std::uint8_t> moved_one_pixel(const std::vector<std::uint8_t>& rgb, int w, int h) {
  std::vector<std::uint8_t> out(rgb.size());
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = rgb.data() + static_cast<std::size_t>(y) * w * 3;
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * w * 3;
    std::copy(row, row + 3, dst);
    std::copy(row, row + (w - 1) * 3, dst + 3);
  }
  return out;
}

// The capture thread decodes an MJPEG frame only in part: a reduced frame
// tells the detector whether a face is there, the region then comes from the
// whole frame, and a followed face needs only the area around it, read at a
// reduced size when the face is at least twice the crop's side. The pose
// must be what the whole decoded frame gives, frame after frame: exactly
// where the area is read at full size, and where it is read reduced, closer
// than the pose of the same frame moved by one pixel is.
TEST(FaceFixture, AFrameDecodedInPartGivesThePoseOfTheWholeFrame) {
  const auto photo = test::decode_jpeg_file(TALVOR_FACE_FIXTURE);
  ASSERT_TRUE(photo) << TALVOR_FACE_FIXTURE;
  struct Case {
    const char* what;
    test::RgbImage image;
    const char* followed;  // what a frame of the followed face reads
  };
  const Case cases[] = {
      {"1280x720", test::letterbox(*photo, 1280, 720), "part"},
      {"640x480", test::letterbox(*photo, 640, 480), "part"},
      {"1280x720 nearer", test::close_up(*photo, 1280, 720, 1.5, test::kFixtureFaceX, test::kFixtureFaceY),
       "part/2"},
      {"1280x720 near", test::close_up(*photo, 1280, 720, 2.5, test::kFixtureFaceX, test::kFixtureFaceY),
       "part/4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = c.image.width, h = c.image.height;
    const RawFrame raw{PixelFormat::Mjpeg, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 0,
                       test::encode_jpeg(c.image.rgb, w, h, 85)};
    RgbImage whole;
    ASSERT_TRUE(decode_mjpeg(raw.data, whole).ok());
    const std::vector<std::uint8_t> moved = moved_one_pixel(whole.pixels, w, h);

    auto loaded_whole = face_models_load();
    auto loaded_part = face_models_load();
    auto loaded_moved = face_models_load();
    ASSERT_TRUE(loaded_whole && loaded_part && loaded_moved);
    CameraFrame frame;
    PoseDifference part, one_pixel;
    for (int i = 0; i < 6; ++i) {
      const FaceResult want = run_face_models(*loaded_whole, whole.pixels, w, h);
      const FaceResult shifted = run_face_models(*loaded_moved, moved, w, h);
      ASSERT_TRUE(frame.start(raw).ok());
      RecordingFrame recording(frame);
      const FaceResult got = run_face_models(*loaded_part, recording);
      EXPECT_EQ(frame.error(), "");
      const Reads expected = i == 0 ? Reads{"reduced", "whole", "part"} : Reads{c.followed};
      EXPECT_EQ(recording.reads, expected) << "frame " << i;
      ASSERT_TRUE(want.landmarks);
      ASSERT_TRUE(shifted.landmarks);
      ASSERT_TRUE(got.landmarks) << "frame " << i;
      part.add(got, want);
      one_pixel.add(shifted, want);
    }
    std::printf("%s: largest pose difference %.4f deg, %.2f mm; one pixel moves it %.4f deg, %.2f mm\n", c.what,
                part.degrees, part.metres * 1000, one_pixel.degrees, one_pixel.metres * 1000);
    if (std::string(c.followed) == "part") {
      EXPECT_LE(part.degrees, 0.2);
    } else {
      EXPECT_LE(part.degrees, one_pixel.degrees);
      EXPECT_LE(part.metres, one_pixel.metres);
    }

    // Without a face the reduced frame is all that is decoded.
    const RawFrame grey{PixelFormat::Mjpeg, raw.width, raw.height, 0,
                        test::encode_jpeg(std::vector<std::uint8_t>(c.image.rgb.size(), 128), w, h, 85)};
    loaded_part->region_tracked = false;
    ASSERT_TRUE(frame.start(grey).ok());
    RecordingFrame recording(frame);
    EXPECT_FALSE(run_face_models(*loaded_part, recording).landmarks);
    EXPECT_EQ(recording.reads, Reads{"reduced"});
  }
}

}  // namespace
}  // namespace talvor
