#pragma once
// The program as users run it: a child process on a private X server, with a
// configuration folder of its own and its output in a log file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../settings/settings_test_util.h"
#include "x11_window.h"
#include "xvfb_server.h"

extern char** environ;

namespace talvor::test {

class Program {
 public:
  // Runs the program with the display, the configuration folder and `env`
  // (entries "NAME=value") in place of the caller's own TLVR_ variables; its
  // output goes to `log`.
  Program(const std::string& display, const std::filesystem::path& config, const std::filesystem::path& log,
          const std::vector<std::string>& extra_env) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      bool dropped = false;
      for (const char* prefix : {"DISPLAY=", "TLVR_", "QT_QPA_PLATFORM="}) dropped |= entry.rfind(prefix, 0) == 0;
      if (!dropped) env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("TLVR_CONFIG_DIR=" + config.string());
    env.insert(env.end(), extra_env.begin(), extra_env.end());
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
  bool running() { return pid_ > 0 && !wait_for(std::chrono::milliseconds(0)); }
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
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The configuration folder holds nothing, or only an empty crash folder.
inline void expect_no_traces(const std::filesystem::path& config) {
  for (const auto& entry : std::filesystem::directory_iterator(config)) {
    EXPECT_EQ(entry.path().filename(), "crashes");
    EXPECT_TRUE(std::filesystem::is_empty(entry.path())) << "no crash report";
  }
}

struct ProgramRig {
  // `prepare` may fill the fresh configuration folder before the start.
  explicit ProgramRig(const std::vector<std::string>& env = {"TLVR_DEMO="},
                      const std::function<void(const std::filesystem::path&)>& prepare = nullptr) {
    auto server = XvfbServer::start();
    if (!server.ok()) {
      ADD_FAILURE() << server.error();
      return;
    }
    xvfb = std::move(server.value());
    config = log_dir.path() / "config";
    std::filesystem::create_directories(config);
    if (prepare) prepare(config);
    program.emplace(xvfb->display(), config, log_dir.path() / "talvor.log", env);
    window = x11_find_window(xvfb->display(), "Talvor", std::chrono::seconds(120));
    EXPECT_TRUE(window) << "no window; program output:\n" << log();
  }
  std::string log() const { return read_text(log_dir.path() / "talvor.log"); }

  std::unique_ptr<XvfbServer> xvfb;
  TempDir log_dir;
  std::filesystem::path config;
  std::optional<Program> program;
  std::optional<std::uint64_t> window;
};

}  // namespace talvor::test
