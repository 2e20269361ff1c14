#include "native/shell_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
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

// Collects the child's exit so that it leaves no zombie, and says when the
// handler could not open the target.
void reap(pid_t pid, const ShellOpenerLog& log) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    log("[open] xdg-open failed with exit status " + std::to_string(WEXITSTATUS(status)) + "\n");
  } else if (WIFSIGNALED(status)) {
    log("[open] xdg-open ended by signal " + std::to_string(WTERMSIG(status)) + "\n");
  }
}

class XdgShellOpener final : public ShellOpener {
 public:
  explicit XdgShellOpener(ShellOpenerLog log)
      : log_(log ? std::move(log) : ShellOpenerLog(log_to_stderr)) {}

  Result<void> open(const std::string& target) override {
    if (target.empty()) return make_error("nothing to open");
    if (target.find('\0') != std::string::npos)
      return make_error("the address holds a NUL character");
    if (target.front() == '-') return make_error("an address may not begin with \"-\"");
    if (std::string_view(target).starts_with(kWindowsSettingsScheme)) {
      log_("[open] " + target + " is a Windows settings page; nothing to open here\n");
      return {};
    }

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

    try {
      std::thread([pid, log = log_] { reap(pid, log); }).detach();
    } catch (const std::system_error&) {
      // The open itself went ahead; only its exit goes uncollected.
      log_("[open] no thread to wait for xdg-open\n");
    }
    return {};
  }

 private:
  ShellOpenerLog log_;
};

}  // namespace

std::shared_ptr<ShellOpener> shell_opener_xdg(ShellOpenerLog log) {
  return std::make_shared<XdgShellOpener>(std::move(log));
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
