#pragma once
// A private X server for tests: Xvfb on a display number it picks itself,
// started and stopped by the test that needs it, and xdotool to type on it.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "native/result.h"

namespace talvor::test {

class XvfbServer {
 public:
  // Returns once the server accepts connections, or fails after `ready_timeout`.
  static Result<std::unique_ptr<XvfbServer>> start(
      std::chrono::milliseconds ready_timeout = std::chrono::seconds(30));
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N"
  const std::string& display() const { return display_; }

 private:
  XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_;
  std::string display_;
};

// Runs a program (looked up on PATH) with DISPLAY set to `display`, waits for
// it and returns its exit status (-1 when it could not be run).
int run_on_display(const std::string& display, const std::vector<std::string>& argv);

// xdotool with the given arguments, e.g. {"key", "ctrl+alt+r"}.
inline int xdotool(const std::string& display, std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return run_on_display(display, args);
}

}  // namespace talvor::test
