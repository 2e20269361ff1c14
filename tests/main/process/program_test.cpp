// The program as users run it: started with TLVR_DEMO it stays up without
// reaching any simulator, and it ends with code 0 when the window manager
// closes its window or when SIGTERM or SIGINT arrives.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../settings/settings_test_util.h"
#include "fake_xplane.h"
#include "x11_window.h"
#include "xvfb_server.h"

extern char** environ;

namespace talvor {
namespace {

using namespace std::chrono_literals;

class Program {
 public:
  // Runs the program with the display, the configuration folder and demo mode;
  // its output goes to `log`.
  Program(const std::string& display, const std::filesystem::path& config, const std::filesystem::path& log) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      for (const char* dropped : {"DISPLAY=", "TLVR_", "QT_QPA_PLATFORM="}) {
        if (entry.rfind(dropped, 0) == 0) goto skip;
      }
      env.push_back(entry);
    skip:;
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("TLVR_CONFIG_DIR=" + config.string());
    env.push_back("TLVR_DEMO=");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = TALVOR_PROGRAM;
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  bool running() { return pid_ > 0 && !wait_for(0ms); }
  // The exit status once the process ended within `timeout`.
  std::optional<int> wait_for(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      if (std::chrono::steady_clock::now() >= until) break;
      std::this_thread::sleep_for(10ms);
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The configuration folder holds nothing, or only an empty crash folder.
void expect_no_traces(const std::filesystem::path& config) {
  for (const auto& entry : std::filesystem::directory_iterator(config)) {
    EXPECT_EQ(entry.path().filename(), "crashes");
    EXPECT_TRUE(std::filesystem::is_empty(entry.path())) << "no crash report";
  }
}

struct ProgramRig {
  ProgramRig() {
    auto server = test::XvfbServer::start();
    if (!server.ok()) {
      ADD_FAILURE() << server.error();
      return;
    }
    xvfb = std::move(server.value());
    config = log_dir.path() / "config";
    std::filesystem::create_directories(config);
    program.emplace(xvfb->display(), config, log_dir.path() / "talvor.log");
    window = test::x11_find_window(xvfb->display(), "Talvor", 120s);
    EXPECT_TRUE(window) << "no window; program output:\n" << log();
  }
  std::string log() const { return test::read_text(log_dir.path() / "talvor.log"); }

  std::unique_ptr<test::XvfbServer> xvfb;
  test::TempDir log_dir;
  std::filesystem::path config;
  std::optional<Program> program;
  std::optional<std::uint64_t> window;
};

TEST(Program, DemoStartReachesNoSimulatorAndEndsWhenTheWindowIsClosed) {
  test::FakeXPlaneOptions options;
  options.http_port = 8086;
  options.udp_port = 49000;
  test::FakeXPlane simulator(options);
  ASSERT_EQ(simulator.start_error(), "");
  ProgramRig rig;
  ASSERT_TRUE(rig.window);

  // Long enough for any poller (500 ms and more) to have asked twice.
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(rig.program->running()) << rig.log();
  EXPECT_TRUE(simulator.http_log().empty());
  EXPECT_TRUE(simulator.udp_log().empty());
  EXPECT_EQ(simulator.ws_connections(), 0u);

  ASSERT_TRUE(test::x11_send_delete_window(rig.xvfb->display(), *rig.window));
  const std::optional<int> status = rig.program->wait_for(60s);
  ASSERT_TRUE(status) << "still running after the close request\n" << rig.log();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n" << rig.log();
  expect_no_traces(rig.config);
}

TEST(Program, SigtermAndSigintEndItLikeClosingTheWindow) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    ProgramRig rig;
    ASSERT_TRUE(rig.window);
    ASSERT_EQ(::kill(rig.program->pid(), signal), 0);
    const std::optional<int> status = rig.program->wait_for(60s);
    ASSERT_TRUE(status) << rig.log();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n" << rig.log();
    expect_no_traces(rig.config);
  }
}

}  // namespace
}  // namespace talvor
