#include "native/shell_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "native/os_error.h"

extern char** environ;

namespace talvor {

namespace {

constexpr std::string_view kWindowsSettingsScheme = "ms-settings:";

void log_to_stderr(const std::string& line) { std::fputs(line.c_str(), stderr); }

// What a wait status of xdg-open says when it did not open the target;
// nothing on success. The meanings are those of its manual.
std::optional<std::string> failure_text(int status) {
  if (WIFSIGNALED(status)) return "xdg-open ended by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) return std::nullopt;
  const int code = WEXITSTATUS(status);
  std::string text = "xdg-open failed with exit status " + std::to_string(code);
  switch (code) {
    case 1: return text + " (it did not accept its command line)";
    case 2: return text + " (the file does not exist)";
    case 3: return text + " (no program to open it was found)";
    case 4: return text + " (the program that opens it failed)";
    default: return text;
  }
}

// Collects the child's exit so that it leaves no zombie, and says when the
// handler could not open the target.
void reap(pid_t pid, const ShellOpenerLog& log) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return;
  if (auto failure = failure_text(status)) log("[open] " + *failure + "\n");
}

class XdgShellOpener final : public ShellOpener {
 public:
  XdgShellOpener(ShellOpenerLog log, std::chrono::milliseconds launch_limit)
      : log_(log ? std::move(log) : ShellOpenerLog(log_to_stderr)), launch_limit_(launch_limit) {}

  Result<void> open(const std::string& target) override {
    if (std::string_view(target).starts_with(kWindowsSettingsScheme)) {
      log_("[open] " + target + " is a Windows settings page; nothing to open here\n");
      return {};
    }
    auto pid = spawn(target);
    if (!pid) return Error{pid.error()};
    reap_later(*pid);
    return {};
  }

  Result<void> launch(const std::string& file) override {
    auto pid = spawn(file);
    if (!pid) return Error{pid.error()};
    return wait_exit(*pid, false);
  }

  Result<void> open_confirmed(const std::string& target) override {
    if (std::string_view(target).starts_with(kWindowsSettingsScheme)) return open(target);
    auto pid = spawn(target);
    if (!pid) return Error{pid.error()};
    return wait_exit(*pid, true);
  }

 private:
  static constexpr std::chrono::milliseconds kPollPeriod{10};

  // Waits up to the limit for xdg-open's exit status; one still running then
  // is left to run and counts as `running_is_success` says.
  Result<void> wait_exit(pid_t pid, bool running_is_success) {
    const auto deadline = std::chrono::steady_clock::now() + launch_limit_;
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        if (auto failure = failure_text(status)) return make_error(*failure);
        return {};
      }
      if (r < 0 && errno != EINTR) return make_error("xdg-open's exit could not be read: " + os_error_text(errno));
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) break;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPollPeriod, deadline - now));
    }
    // It may be running the file's program in the foreground: let it be.
    reap_later(pid);
    if (running_is_success) return {};
    const auto seconds = std::chrono::duration<double>(launch_limit_).count();
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    return make_error(std::string("xdg-open had not finished after ") + limit +
                      (seconds == 1 ? " second" : " seconds"));
  }

  Result<pid_t> spawn(const std::string& target) {
    if (target.empty()) return make_error("nothing to open");
    if (target.find('\0') != std::string::npos)
      return make_error("the address holds a NUL character");
    if (target.front() == '-') return make_error("an address may not begin with \"-\"");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The handler reads nothing of ours.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return make_error("xdg-open could not be started: " + os_error_text(rc));
    return pid;
  }

  void reap_later(pid_t pid) {
    try {
      std::thread([pid, log = log_] { reap(pid, log); }).detach();
    } catch (const std::system_error&) {
      // The open itself went ahead; only its exit goes uncollected.
      log_("[open] no thread to wait for xdg-open\n");
    }
  }

  ShellOpenerLog log_;
  std::chrono::milliseconds launch_limit_;
};

}  // namespace

std::shared_ptr<ShellOpener> shell_opener_xdg(ShellOpenerLog log, std::chrono::milliseconds launch_limit) {
  return std::make_shared<XdgShellOpener>(std::move(log), launch_limit);
}

Result<void> RecordingShellOpener::open(const std::string& target) {
  std::lock_guard lk(mu_);
  opened_.push_back(target);
  if (!error_.empty()) return make_error(error_);
  return {};
}

Result<void> RecordingShellOpener::launch(const std::string& file) {
  std::lock_guard lk(mu_);
  launched_.push_back(file);
  if (!error_.empty()) return make_error(error_);
  return {};
}

std::vector<std::string> RecordingShellOpener::launched() const {
  std::lock_guard lk(mu_);
  return launched_;
}

std::vector<std::string> RecordingShellOpener::opened() const {
  std::lock_guard lk(mu_);
  return opened_;
}

void RecordingShellOpener::fail_with(std::string error) {
  std::lock_guard lk(mu_);
  error_ = std::move(error);
}

}  // namespace talvor
