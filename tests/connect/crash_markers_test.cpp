#include "crash/crash_markers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_machine.h"

namespace fs = std::filesystem;

namespace talvor {
namespace {

class CrashMarkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("talvor-markers-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    folder_ = root_ / "config" / "crashes";  // not there yet: the first marker makes it
    crash_markers_set_folder(folder_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    if (!fs::exists(folder_)) return out;
    for (const auto& e : fs::directory_iterator(folder_)) out.push_back(e.path());
    return out;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // "in-progress-<pid>-<n>.txt" -> n
  static long counter_of(const fs::path& p) {
    const std::string prefix = "in-progress-" + std::to_string(::getpid()) + "-";
    const std::string name = p.filename().string();
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".txt");
    return std::stol(name.substr(prefix.size(), name.size() - prefix.size() - 4));
  }

  fs::path root_, folder_;
};

TEST_F(CrashMarkersTest, MarkerHoldsStepTextOnlyWhileTheGuardLives) {
  {
    auto marker = crash_marker_begin("opening camera Desk Cam");
    ASSERT_TRUE(marker.path().has_value());
    const auto now = files();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0], *marker.path());
    EXPECT_EQ(read(now[0]), "opening camera Desk Cam");  // no line end
  }
  EXPECT_TRUE(files().empty());
}

TEST_F(CrashMarkersTest, CounterGoesUpByOneAfterTheProcessId) {
  auto a = crash_marker_begin("a");
  auto b = crash_marker_begin("b");
  ASSERT_TRUE(a.path() && b.path());
  EXPECT_EQ(counter_of(*b.path()), counter_of(*a.path()) + 1);
}

TEST_F(CrashMarkersTest, FirstMarkerOfAProcessCarriesCounterZero) {
  // The threadsafe style runs the statement in a freshly started copy of
  // this test program, whose counter nothing has touched yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto first = crash_marker_begin("listing cameras");
        auto second = crash_marker_begin("opening camera Desk Cam");
        const bool ok = first.path() && second.path() && counter_of(*first.path()) == 0 &&
                        counter_of(*second.path()) == 1;
        first.release();
        second.release();
        fs::remove_all(root_);  // this copy's own folder: its TearDown does not run
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CrashMarkersTest, ReleaseTwiceAndMovedGuardsEndTheMarkerOnce) {
  auto marker = crash_marker_begin("loading the face model");
  const auto path = *marker.path();
  CrashMarker moved = std::move(marker);
  EXPECT_FALSE(marker.path().has_value());
  marker.release();  // holds nothing: does nothing
  EXPECT_TRUE(fs::exists(path));
  moved.release();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(moved.path().has_value());
  // A file of the same name made after the release is not touched again.
  std::ofstream(path) << "x";
  moved.release();
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(CrashMarkersTest, MarkerEndsWhenAFaultUnwindsOutOfTheStep) {
  try {
    auto marker = crash_marker_begin("listing cameras");
    ASSERT_EQ(files().size(), 1u);
    throw std::runtime_error("fault in the step");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(files().empty());
}

TEST_F(CrashMarkersTest, UnwritableFolderGivesAnEmptyGuardAndNoFailure) {
  // A plain file where the folder should be: nothing can be created in it.
  std::ofstream(root_ / "blocked") << "file";
  crash_markers_set_folder(root_ / "blocked" / "crashes");
  auto marker = crash_marker_begin("listing cameras");
  EXPECT_FALSE(marker.path().has_value());
  marker.release();
}

TEST_F(CrashMarkersTest, TheFolderGetterGivesWhatWasSet) {
  EXPECT_EQ(crash_markers_folder(), folder_);
}

// Markers left by a dead process, as the next start finds them.
class CrashMarkersCollectTest : public CrashMarkersTest {
 protected:
  void plant(const std::string& name, const std::string& text) const {
    fs::create_directories(folder_);
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& p : files()) out.push_back(p.filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string report(const std::string& step, const std::string& seconds = "1700000000") {
    return "app: talvor-desktop\nversion: 1.0.0\n" + test::linux_os_line() + "time: " + seconds +
           "\npanic: the app was killed while: " + step +
           "\nat: native crash without a panic report of the app's own, found at the next launch\n";
  }
  static std::int64_t fixed() { return 1700000000; }
};

TEST_F(CrashMarkersCollectTest, EachMarkerBecomesANativeReportAndIsDeleted) {
  plant("in-progress-4242-0.txt", "  listing cameras\n");
  plant("in-progress-99-7.txt", "");
  crash_markers_collect(fixed);
  EXPECT_EQ(names(), (std::vector<std::string>{"crash-1700000000-native-1.log", "crash-1700000000-native.log"}));
  std::vector<std::string> texts = {read(folder_ / "crash-1700000000-native.log"),
                                    read(folder_ / "crash-1700000000-native-1.log")};
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{report(""), report("listing cameras")}));
}

TEST_F(CrashMarkersCollectTest, OnlyExactMarkerNamesAreCollected) {
  const std::vector<std::string> others = {"in-progress-1-0.log", "In-Progress-1-0.txt", "in-progress-1-0.TXT",
                                           "crash-5.log", "in-progress-1-0.txt.bak", "progress-1-0.txt"};
  for (const auto& n : others) plant(n, "opening camera Desk Cam");
  plant("in-progress-.txt", "opening camera 3 for a preview");
  plant("in-progress-2-1.txt", "\xff\xfe not text");  // read as an empty step
  crash_markers_collect(fixed);
  auto expected = others;
  expected.push_back("crash-1700000000-native.log");
  expected.push_back("crash-1700000000-native-1.log");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
  std::vector<std::string> texts = {read(folder_ / "crash-1700000000-native.log"),
                                    read(folder_ / "crash-1700000000-native-1.log")};
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{report(""), report("opening camera 3 for a preview")}));
  EXPECT_EQ(read(folder_ / "crash-5.log"), "opening camera Desk Cam");
}

TEST_F(CrashMarkersCollectTest, NamesAreTakenAfterExistingReportsOfTheSameSecond) {
  plant("crash-1700000000-native.log", "older");
  plant("crash-1700000000-native-1.log", "older");
  plant("in-progress-1-0.txt", "loading the face model");
  crash_markers_collect(fixed);
  EXPECT_EQ(read(folder_ / "crash-1700000000-native-2.log"), report("loading the face model"));
  EXPECT_EQ(read(folder_ / "crash-1700000000-native.log"), "older");
}

TEST_F(CrashMarkersCollectTest, AMarkerWhoseReportCannotBeWrittenIsDeletedAllTheSame) {
  // A folder path so long that the marker's path fits the system's limit and
  // the report's longer name does not.
  fs::path deep = root_;
  while (deep.string().size() < 3800) deep /= std::string(200, 'd');
  const std::size_t length = 4070;  // marker path 4090 bytes, report path 4098
  deep /= std::string(length - deep.string().size() - 1, 'e');
  ASSERT_EQ(deep.string().size(), length);
  fs::create_directories(deep);
  crash_markers_set_folder(deep);
  std::ofstream(deep / "in-progress-1-0.txt") << "listing cameras";
  ASSERT_TRUE(fs::exists(deep / "in-progress-1-0.txt"));
  crash_markers_collect(fixed);
  EXPECT_TRUE(fs::is_empty(deep));
}

TEST_F(CrashMarkersCollectTest, AMissingFolderOrNoneSetIsQuietlySkipped) {
  crash_markers_collect(fixed);  // folder_ does not exist
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(CrashMarkersTest, DeletedMarkerFileIsIgnoredOnRelease) {
  auto marker = crash_marker_begin("listing cameras");
  fs::remove(*marker.path());
  marker.release();
  EXPECT_FALSE(marker.path().has_value());
}

}  // namespace
}  // namespace talvor
