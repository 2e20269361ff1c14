#pragma once
// Opening a path or an address with the desktop's default handler: a web
// address in the browser, a downloaded file with its program. Generic: which
// texts may be opened is the caller's rule, not the opener's.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "native/result.h"

namespace talvor {

class ShellOpener {
 public:
  virtual ~ShellOpener() = default;
  // Hands `target` to the default handler and returns without waiting for it.
  virtual Result<void> open(const std::string& target) = 0;
  // Starts a local file that the caller has verified (a downloaded installer)
  // with the program the desktop associates with it; succeeds only once the
  // desktop says it started it.
  virtual Result<void> launch(const std::string& file) { return open(file); }
  // Hands `target` to the default handler and waits, as `launch` does, for
  // its answer: fails when it says it could not open the target; a handler
  // still running at the limit counts as opened (a browser that was started
  // in the foreground).
  virtual Result<void> open_confirmed(const std::string& target) { return open(target); }
};

// Receives whole lines (ending in a line break); may be called from a thread
// of the opener's own.
using ShellOpenerLog = std::function<void(const std::string&)>;

inline constexpr std::chrono::milliseconds kXdgLaunchLimit{5000};

// xdg-open, looked up on PATH and started with the target as its one argument,
// never through a shell. `open` returns once it is started; its exit is
// collected by a thread of its own and a failure is logged. `launch` waits up
// to `launch_limit` for it and succeeds only when it exits with status 0; an
// xdg-open still running then is left to run and counts as a failure;
// `open_confirmed` waits the same way, but counts that one as opened.
// Addresses of the Windows settings pages ("ms-settings:") have no
// counterpart here: `open` and `open_confirmed` log them and count them as
// opened. Empty targets, targets holding a NUL and targets beginning with "-"
// (xdg-open would read them as options) are refused. `log` nullptr: standard error.
std::shared_ptr<ShellOpener> shell_opener_xdg(ShellOpenerLog log = nullptr,
                                              std::chrono::milliseconds launch_limit = kXdgLaunchLimit);

// Test double: records every target it is asked to open.
class RecordingShellOpener final : public ShellOpener {
 public:
  Result<void> open(const std::string& target) override;
  Result<void> launch(const std::string& file) override;

  std::vector<std::string> opened() const;
  std::vector<std::string> launched() const;
  // From now on every open and launch still records its target, then fails
  // with `error` (empty: succeeds again).
  void fail_with(std::string error);

 private:
  mutable std::mutex mu_;
  std::vector<std::string> opened_;
  std::vector<std::string> launched_;
  std::string error_;
};

}  // namespace talvor
