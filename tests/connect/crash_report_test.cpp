#include "crash/crash_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "kernel_machine.h"

namespace fs = std::filesystem;

namespace talvor {
namespace {

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> names(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.filename().string());
  return out;
}

class CrashReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("talvor-crash-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    dir_ = root_ / "config" / "crashes";  // made by the first report
    base_ = fs::file_time_type::clock::now();
  }
  void TearDown() override { fs::remove_all(root_); }

  CrashReportConfig config(std::int64_t now = 1700000000) const {
    auto c = crash_reporter_new("talvor-desktop", "1.0.0", dir_);
    c.clock = [now] { return now; };
    return c;
  }
  // A file in the crash folder, `age` seconds older than the test's start.
  void plant(const std::string& name, int age, const std::string& text = "x") const {
    fs::create_directories(dir_);
    std::ofstream(dir_ / name) << text;
    fs::last_write_time(dir_ / name, base_ - std::chrono::seconds(age));
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path root_, dir_;
  fs::file_time_type base_;
};

TEST_F(CrashReportTest, NewConfigHasTheDefaults) {
  const auto c = crash_reporter_new("talvor-desktop", "1.0.0", "/x/crashes");
  EXPECT_EQ(c.app, "talvor-desktop");
  EXPECT_EQ(c.version, "1.0.0");
  EXPECT_EQ(c.dir, fs::path("/x/crashes"));
  EXPECT_FALSE(c.build.has_value());
  EXPECT_EQ(c.wait, std::chrono::seconds(4));
  EXPECT_FALSE(c.uploader);
}

TEST_F(CrashReportTest, ReportTextFollowsTheTemplate) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> build;
    CrashFault fault;
    std::string thread;
    std::string backtrace;
    std::int64_t seconds;
    std::string expected;
  };
  const std::string head = "app: talvor-desktop\nversion: 1.0.0\n";
  const std::string os = test::linux_os_line();
  const std::vector<Case> cases = {
      {"text fault",
       std::nullopt,
       {"index out of range", "src/a.cpp", 12, 7},
       "main",
       "   0: f\n   1: g\n",
       1700000000,
       head + "build: -\n" + os + "time: 1700000000\nthread: main\npanic: index out of range\n"
              "at: src/a.cpp:12:7\n\nbacktrace:\n   0: f\n   1: g\n"},
      {"no text, build, unnamed, clock before 1970",
       118u,
       {std::nullopt, "unknown", 0, 0},
       "unnamed",
       "   0: f",
       -5,
       head + "build: 118\n" + os + "time: 0\nthread: unnamed\npanic: non-string panic payload\n"
              "at: unknown:0:0\n\nbacktrace:\n   0: f\n"},
      {"bytes that are not UTF-8",
       std::nullopt,
       {std::string("bad \xff byte"), "f\xc3.cpp", 1, 2},
       "main",
       "",
       1,
       head + "build: -\n" + os + "time: 1\nthread: main\npanic: bad \xEF\xBF\xBD byte\n"
              "at: f\xEF\xBF\xBD.cpp:1:2\n\nbacktrace:\n"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto c = config();
    c.build = tc.build;
    EXPECT_EQ(crash_report_text(c, tc.fault, tc.thread, tc.backtrace, tc.seconds), tc.expected);
  }
}

TEST_F(CrashReportTest, LongTextsAreCutOnACharacterBoundary) {
  const std::string two = "\xC3\xA9";          // é
  const std::string three = "\xE2\x82\xAC";    // €
  const std::string four = "\xF0\x9F\x98\x80";  // 😀
  struct Case {
    const char* name;
    std::string text;
    std::size_t kept;
  };
  const std::vector<Case> cases = {
      {"exactly the limit stays whole", std::string(20480, 'a'), 20480},
      {"one byte over, a character begins there", std::string(20480, 'a') + "b", 20480},
      {"two-byte character across the limit", std::string(20479, 'a') + two, 20479},
      {"three-byte character across the limit", std::string(20479, 'a') + three, 20479},
      {"four-byte character across the limit", std::string(20478, 'a') + four, 20478},
      {"four-byte character ending at the limit", std::string(20476, 'a') + four + "\n", 20480},
      {"short text", "app: x\n", 7},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const std::string cut = crash_report_cut(tc.text);
    EXPECT_EQ(cut.size(), tc.kept);
    EXPECT_EQ(cut, tc.text.substr(0, tc.kept));
  }
}

TEST_F(CrashReportTest, AFaultWritesOneReportInANewFolder) {
  const auto path = crash_report_on_panic(config(), CrashFault{"boom", "src/x.cpp", 3, 9});
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, dir_ / "crash-1700000000.log");
  const std::string text = read(*path);
  EXPECT_EQ(text.rfind("app: talvor-desktop\nversion: 1.0.0\nbuild: -\n" + test::linux_os_line() +
                           "time: 1700000000\nthread: main\npanic: boom\nat: src/x.cpp:3:9\n\nbacktrace:\n",
                       0),
            0u)
      << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_GT(text.size(), 160u);  // a stack follows
}

TEST_F(CrashReportTest, AFaultOnAnotherThreadIsUnnamed) {
  std::optional<fs::path> path;
  std::thread([&] { path = crash_report_on_panic(config(), CrashFault{std::nullopt}); }).join();
  ASSERT_TRUE(path.has_value());
  const std::string text = read(*path);
  EXPECT_NE(text.find("\nthread: unnamed\npanic: non-string panic payload\nat: unknown:0:0\n"), std::string::npos)
      << text;
}

TEST_F(CrashReportTest, FaultsInOneSecondGetNumberedNames) {
  const auto c = config(1700000000);
  std::vector<std::string> made;
  for (int i = 0; i < 3; ++i) made.push_back(crash_report_on_panic(c, {"boom"})->filename().string());
  EXPECT_EQ(made, (std::vector<std::string>{"crash-1700000000.log", "crash-1700000000-1.log",
                                            "crash-1700000000-2.log"}));
  // The clock is read again before every try, and the number still counts
  // the tries.
  auto moving = config();
  auto t = std::make_shared<std::int64_t>(1800000000);
  moving.clock = [t] { return (*t)++; };  // text 1800000000, tries from 1800000001
  plant("crash-1800000001.log", 0);
  EXPECT_EQ(crash_report_on_panic(moving, {"boom"})->filename(), "crash-1800000002-1.log");
}

TEST_F(CrashReportTest, TheNewest20ReportsStayAndNothingElseIsTouched) {
  for (int i = 0; i < 25; ++i) plant("crash-" + std::to_string(1000 + i) + (i % 5 == 0 ? "-native" : "") + ".log", 1000 - i);
  plant("in-progress-7-0.txt", 5000);
  plant("notes.LOG", 5000);
  plant("crash.log.bak", 5000);
  const auto path = crash_report_on_panic(config(), {"boom"});
  ASSERT_TRUE(path.has_value());
  const auto logs = crash_logs_list_sorted(dir_);
  ASSERT_EQ(logs.size(), 20u);
  EXPECT_EQ(logs.back(), *path);
  // The six oldest of the 26 went: 1000 to 1005.
  EXPECT_EQ(logs.front().filename(), "crash-1006.log");
  for (const char* kept : {"in-progress-7-0.txt", "notes.LOG", "crash.log.bak"})
    EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
}

TEST_F(CrashReportTest, ListingIsOldestFirstThenByPath) {
  plant("b.log", 10);
  plant("a.log", 10);
  plant("new.log", 1);
  plant("old.log", 100);
  plant("x.LOG", 50);
  plant("y.log.txt", 50);
  plant("log", 50);
  plant(".log", 50);
  EXPECT_EQ(names(crash_logs_list_sorted(dir_)), (std::vector<std::string>{"old.log", "a.log", "b.log", "new.log"}));
  EXPECT_TRUE(crash_logs_list_sorted(root_ / "missing").empty());
}

TEST_F(CrashReportTest, TheUploaderGetsTheReportAndIsAwaitedOnlyUpToTheWait) {
  // A quick uploader has run by the time the hook returns.
  auto c = config();
  c.wait = std::chrono::minutes(10);
  std::vector<fs::path> uploaded;
  c.uploader = [&](const fs::path& p) { uploaded.push_back(p); };
  const auto first = crash_report_on_panic(c, {"boom"});
  ASSERT_EQ(uploaded, std::vector<fs::path>{*first});

  // One that hangs is left behind after the wait.
  struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false, entered = false, done = false;
  };
  auto gate = std::make_shared<Gate>();
  c.wait = std::chrono::milliseconds(50);
  c.uploader = [gate](const fs::path&) {
    std::unique_lock lock(gate->mu);
    gate->entered = true;
    gate->cv.notify_all();
    gate->cv.wait(lock, [&] { return gate->open; });
    gate->done = true;
    gate->cv.notify_all();
  };
  ASSERT_TRUE(crash_report_on_panic(c, {"boom"}).has_value());
  std::unique_lock lock(gate->mu);
  EXPECT_FALSE(gate->done);
  ASSERT_TRUE(gate->cv.wait_for(lock, std::chrono::seconds(30), [&] { return gate->entered; }));
  gate->open = true;
  gate->cv.notify_all();
  EXPECT_TRUE(gate->cv.wait_for(lock, std::chrono::seconds(30), [&] { return gate->done; }));
}

TEST_F(CrashReportTest, WithoutAnUploaderTheHookDoesNotWait) {
  auto c = config();
  c.wait = std::chrono::hours(24);  // a wait would hang the test
  EXPECT_TRUE(crash_report_on_panic(c, {"boom"}).has_value());
}

TEST_F(CrashReportTest, ACrashFolderThatIsAFileGetsNothing) {
  fs::create_directories(root_);
  std::ofstream(root_ / "file") << "x";
  auto c = config();
  c.dir = root_ / "file";
  bool called = false;
  c.uploader = [&](const fs::path&) { called = true; };
  EXPECT_FALSE(crash_report_on_panic(c, {"boom"}).has_value());
  c.dir = root_ / "file" / "crashes";
  EXPECT_FALSE(crash_report_on_panic(c, {"boom"}).has_value());
  EXPECT_FALSE(called);
  EXPECT_EQ(read(root_ / "file"), "x");
}

}  // namespace
}  // namespace talvor
