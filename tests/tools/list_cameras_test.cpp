#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_tool.h"

namespace fs = std::filesystem;

namespace {

using Run = talvor::test::ToolRun;

Run run(const std::string& args) {
  return talvor::test::run_tool(std::string(TALVOR_LIST_CAMERAS) + " " + args + " 2>/dev/null");
}

class ListCamerasToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("talvor-listcams-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "dev");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ListCamerasToolTest, NoWebcamPrintsAnEmptyListAndSucceeds) {
  const auto r = run("--device-dir '" + (dir_ / "dev").string() + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // The machine's own /dev: whatever it holds, listing succeeds.
  EXPECT_EQ(run("").status, 0);
  bool any_node = false;
  for (const auto& e : fs::directory_iterator("/dev")) any_node |= e.path().filename().string().rfind("video", 0) == 0;
  if (!any_node) {
    EXPECT_EQ(run("").out, "");
  }
}

TEST_F(ListCamerasToolTest, FakeScriptPrintsItsCameras) {
  std::ofstream(dir_ / "cams.json") << R"({"cameras": [{"name": "Desk Cam", "index": 2},
                                                        {"name": "Side Cam", "index": 5}]})";
  const auto r = run("--fake '" + (dir_ / "cams.json").string() + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "2\tDesk Cam\n5\tSide Cam\n");
}

TEST_F(ListCamerasToolTest, BadArgumentsAndScriptsFail) {
  EXPECT_EQ(run("--bogus").status, 2);
  EXPECT_EQ(run("--fake").status, 2);
  EXPECT_EQ(run("--fake '" + (dir_ / "missing.json").string() + "'").status, 1);
}

}  // namespace
