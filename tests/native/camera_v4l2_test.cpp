#include "native/camera_v4l2.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace talvor {
namespace {

V4l2Options options_for(const fs::path& dir) {
  V4l2Options options;
  options.device_dir = dir.string();
  return options;
}

class V4l2ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("talvor-v4l2-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(V4l2ListTest, FolderWithoutCaptureNodesListsNothing) {
  // Files named like nodes that are no video devices are skipped, as are
  // names that only start like one.
  for (const char* name : {"video0", "video12", "video1a", "videoX", "vbi0"}) std::ofstream(dir_ / name) << "x";
  auto sys = make_v4l2_camera_system(options_for(dir_));
  auto list = sys->list_devices();
  ASSERT_TRUE(list.ok()) << list.error();
  EXPECT_TRUE(list->empty());
}

TEST_F(V4l2ListTest, MissingFolderIsAnError) {
  auto sys = make_v4l2_camera_system(options_for(dir_ / "absent"));
  EXPECT_FALSE(sys->list_devices().ok());
}

TEST_F(V4l2ListTest, OpeningANodeThatIsNoCameraFails) {
  std::ofstream(dir_ / "video0") << "x";
  V4l2Options options = options_for(dir_);
  options.timings.busy_retry_for = std::chrono::milliseconds(0);
  auto sys = make_v4l2_camera_system(options);
  auto opened = sys->open(0);
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().find("not a video capture device"), std::string::npos) << opened.error();
  auto absent = sys->open(5);
  ASSERT_FALSE(absent.ok());
  EXPECT_NE(absent.error().find("video5"), std::string::npos) << absent.error();
}

TEST(PixelFormatTest, NamesRoundTrip) {
  for (auto f : {PixelFormat::Mjpeg, PixelFormat::Yuyv, PixelFormat::Nv12, PixelFormat::Rgb24, PixelFormat::Bgr24,
                 PixelFormat::Grey}) {
    auto parsed = pixel_format_parse(pixel_format_name(f));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(*parsed, f);
  }
  EXPECT_FALSE(pixel_format_parse("other").ok());
}

}  // namespace
}  // namespace talvor
