// The hook in a real process: a program that faults on purpose runs as a
// child and must leave (or deliver) its report and still end by abort().
#include "crash/crash_hook.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "crash/crash_files.h"
#include "fake_service.h"
#include "kernel_machine.h"

extern char** environ;

namespace fs = std::filesystem;

namespace talvor {
namespace {

using test::FakeService;
using test::FakeServiceReply;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ChildRun {
  int status = -1;      // as waitpid gives it; -1 when it had to be killed
  std::string output;   // stdout and stderr
};

class CrashHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fake_.start_error(), "");
    root_ = fs::temp_directory_path() / ("talvor-hook-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    dir_ = root_ / "crashes";
  }
  void TearDown() override {
    fake_.stop();
    fs::remove_all(root_);
  }

  // Runs the program with `args`, TLVR_CONNECT_URL pointing at the fake.
  ChildRun run(std::vector<std::string> args) const {
    args.insert(args.begin(), TALVOR_CRASH_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = {"TLVR_CONNECT_URL=" + fake_.base_url()};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("TLVR_CONNECT_URL=", 0) != 0) env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path out = root_ / "output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ChildRun r;
    if (rc != 0) {
      ADD_FAILURE() << "could not start " << argv[0];
      return r;
    }
    // Generous: the program's longest path is the 4 s wait of the defaults.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        r.status = status;
        break;
      }
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "the program did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    r.output = read(out);
    return r;
  }

  static bool aborted(const ChildRun& r) { return r.status != -1 && WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGABRT; }

  // The single report in the crash folder.
  std::string only_report() const {
    const auto logs = crash_logs_list_sorted(dir_);
    EXPECT_EQ(logs.size(), 1u);
    return logs.empty() ? std::string() : read(logs[0]);
  }

  FakeService fake_;
  fs::path root_, dir_;
};

TEST_F(CrashHookTest, AThrowOnTheMainThreadIsReportedDeliveredAndDeleted) {
  const ChildRun r = run({"throw-main", dir_.string(), "send", "60000"});
  EXPECT_TRUE(aborted(r)) << r.output;
  // The runtime's own message still follows the report.
  EXPECT_NE(r.output.find("boom from the test program"), std::string::npos) << r.output;
  const auto items = fake_.feedback();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["message"], "Crash report: boom from the test program");
  const std::string text = items[0]["diagnostics"];
  EXPECT_EQ(text.rfind("app: talvor-desktop\nversion: 1.0.0\nbuild: -\n" + test::linux_os_line() + "time: ", 0), 0u)
      << text;
  EXPECT_NE(text.find("\nthread: main\npanic: boom from the test program\nat: unknown:0:0\n\nbacktrace:\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("talvor_crash_program_throw()"), std::string::npos) << text;
  // Accepted, so gone from the folder.
  EXPECT_TRUE(crash_logs_list_sorted(dir_).empty());
}

TEST_F(CrashHookTest, AThrowOnAnotherThreadNamesThatThreadAndFunction) {
  const ChildRun r = run({"throw-thread", dir_.string(), "quiet"});
  EXPECT_TRUE(aborted(r)) << r.output;
  const std::string text = only_report();
  EXPECT_NE(text.find("\nthread: unnamed\npanic: boom from the test program\nat: unknown:0:0\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("talvor_crash_program_throw()"), std::string::npos) << text;
  EXPECT_EQ(fake_.request_count(), 0u);  // sending is off
}

TEST_F(CrashHookTest, APayloadThatIsNotTextIsSaidSo) {
  const ChildRun r = run({"throw-int", dir_.string(), "quiet"});
  EXPECT_TRUE(aborted(r)) << r.output;
  const std::string text = only_report();
  EXPECT_NE(text.find("\npanic: non-string panic payload\n"), std::string::npos) << text;
  EXPECT_NE(text.find("talvor_crash_program_throw_int()"), std::string::npos) << text;
}

TEST_F(CrashHookTest, AFatalErrorGivesItsMessageAndItsOwnSourceLine) {
  // The line of the program's fatal_error call, counted from its source.
  std::ifstream source(std::string(TALVOR_SOURCE_DIR) + "/tests/connect/crash_program.cpp");
  std::string line;
  int number = 0, found = 0;
  std::size_t column = 0;
  while (std::getline(source, line)) {
    ++number;
    if (const auto at = line.find("talvor::fatal_error(\"the test program gave up\")"); at != std::string::npos) {
      found = number;
      column = at + std::string("talvor::fatal_error").size() + 1;  // the compiler's column: the "("
    }
  }
  ASSERT_GT(found, 0);
  const ChildRun r = run({"fatal", dir_.string(), "quiet"});
  EXPECT_TRUE(aborted(r)) << r.output;
  EXPECT_NE(r.output.find("the test program gave up"), std::string::npos) << r.output;
  const std::string text = only_report();
  // The file as the compiler was given it (relative to the build folder
  // when ccache rewrites paths).
  const std::string at = "tests/connect/crash_program.cpp:" + std::to_string(found) + ":" + std::to_string(column) + "\n";
  EXPECT_NE(text.find("\nthread: main\npanic: the test program gave up\nat: "), std::string::npos) << text;
  EXPECT_NE(text.find(at), std::string::npos) << text;
}

TEST_F(CrashHookTest, APendingReportSenderThatCannotStartEndsTheProgramWithAReport) {
  const ChildRun r = run({"pending-no-thread", dir_.string(), "quiet"});
  EXPECT_TRUE(aborted(r)) << r.output;
  EXPECT_NE(r.output.find("failed to spawn thread"), std::string::npos) << r.output;
  const std::string text = only_report();
  EXPECT_NE(text.find("\nthread: main\npanic: failed to spawn thread\nat: "), std::string::npos) << text;
  EXPECT_NE(text.find("connect/src/crash/crash_reporting.cpp:"), std::string::npos) << text;
  EXPECT_EQ(fake_.request_count(), 0u);
}

TEST_F(CrashHookTest, ACrashFolderThatIsAFileStillLetsTheRuntimeReportTheFault) {
  std::ofstream(root_ / "crashes") << "a file";
  const ChildRun r = run({"throw-main", dir_.string(), "send", "60000"});
  EXPECT_TRUE(aborted(r)) << r.output;
  EXPECT_NE(r.output.find("boom from the test program"), std::string::npos) << r.output;
  EXPECT_EQ(read(root_ / "crashes"), "a file");
  EXPECT_EQ(fake_.request_count(), 0u);
}

TEST_F(CrashHookTest, AHangingServiceDelaysTheEndOnlyByTheWait) {
  FakeServiceReply hang;
  hang.stall = true;
  fake_.set_reply("/api/", hang);
  const ChildRun r = run({"throw-main", dir_.string(), "send", "200"});
  EXPECT_TRUE(aborted(r)) << r.output;
  EXPECT_LE(fake_.request_count(), 1u);  // whether the POST got out in time is the machine's business
  EXPECT_NE(only_report().find("panic: boom from the test program"), std::string::npos);
}

TEST_F(CrashHookTest, TheShellsStartWithItsDefaultsCollectsMarkersAndStillEndsOnAHangingService) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "in-progress-1-0.txt") << " opening camera Desk Cam\n";
  FakeServiceReply hang;
  hang.stall = true;
  fake_.set_reply("/api/", hang);
  const ChildRun r = run({"start", dir_.string(), "send"});  // 4 s wait, 15 s deadline
  EXPECT_TRUE(aborted(r)) << r.output;
  EXPECT_FALSE(fs::exists(dir_ / "in-progress-1-0.txt"));
  const auto logs = crash_logs_list_sorted(dir_);
  ASSERT_EQ(logs.size(), 2u);
  std::string native, report;
  for (const auto& p : logs) (p.filename().string().find("-native") != std::string::npos ? native : report) = read(p);
  EXPECT_NE(native.find("\npanic: the app was killed while: opening camera Desk Cam\nat: "), std::string::npos)
      << native;
  EXPECT_NE(report.find("\nthread: main\npanic: boom from the test program\n"), std::string::npos) << report;
  // At most the hook's upload reached the service: the pending sender is not
  // part of this start.
  EXPECT_LE(fake_.request_count(), 1u);
}

}  // namespace
}  // namespace talvor
