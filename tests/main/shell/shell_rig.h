#pragma once
// The shell set up in-process against a temporary configuration folder, fake
// cameras, an in-memory registry and fake shortcuts.
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "../../settings/settings_test_util.h"
#include "main/app.h"
#include "native/camera_fake.h"
#include "native/hotkey_facility.h"
#include "native/shell_opener.h"
#include "settings/config.h"
#include "settings/settings_json.h"
#include "ui/app_state.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace talvor::test {

// Runs the event loop until `done` holds; false after `timeout`.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class ShellRig {
 public:
  ShellRig() = default;

  // Variables the shell reads (TLVR_DEMO, TLVR_SIMULATED); others are unset.
  std::map<std::string, std::string> env;
  // The test drains the tracker commands itself; no tracker thread starts.
  bool hold_tracker = false;
  std::shared_ptr<InMemoryRegistryStore> registry = std::make_shared<InMemoryRegistryStore>();
  std::shared_ptr<RecordingShellOpener> opener = std::make_shared<RecordingShellOpener>();
  ProbeOptions probe;
  // The webcams; `camera_system` is made from them at the start.
  FakeCameraSystemScript cameras;
  std::shared_ptr<FakeCameraSystem> camera_system;
  CameraRefreshTimings camera_refresh;

  void write_settings(const Saved& saved) {
    std::string text;
    settings_to_json(saved, text);
    write_text(config_.path() / "settings.json", text);
  }
  const std::filesystem::path& config() const { return config_.path(); }

  // Waits for settings.json to load and satisfy `done`; its contents then.
  std::optional<Saved> wait_for_file(const std::function<bool(const Saved&)>& done,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    std::optional<Saved> seen;
    pump_until(
        [&] {
          auto read = read_settings_file(config() / "settings.json");
          if (!read.ok() || !done(read.value())) return false;
          seen = std::move(read.value());
          return true;
        },
        timeout);
    return seen;
  }

  AppPlatform platform() {
    AppPlatform p;
    camera_system = std::make_shared<FakeCameraSystem>(cameras);
    p.capture.cameras = camera_system;
    p.capture.load_face = [] { return Result<std::unique_ptr<FacePipeline>>(make_error("no face models here")); };
    p.registry = registry;
    p.opener = opener;
    p.camera_refresh = camera_refresh;
    p.program_folder = config_.path();
    p.probe = probe;
    // A copy: the tracker thread outlives the rig and keeps asking.
    p.read_env = [env = env](const char* name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    p.hotkeys = [] { return Result<std::unique_ptr<HotkeyFacility>>(std::make_unique<FakeHotkeyFacility>()); };
    if (hold_tracker) {
      p.tracker_channel = [this] {
        auto [tx, rx] = make_tracker_command_channel();
        tracker.emplace(std::move(rx));
        return tx;
      };
    }
    return p;
  }

  void start() {
    auto setup = app_setup(platform());
    ASSERT_TRUE(setup.ok()) << setup.error();
    shell = std::move(setup.value());
  }
  AppState& state() { return shell->window->state(); }

  TempDir config_;
  ScopedEnv config_env_{"TLVR_CONFIG_DIR", config_.path().string()};
  std::optional<TrackerCommandReceiver> tracker;
  std::unique_ptr<AppShell> shell;
};

}  // namespace talvor::test
