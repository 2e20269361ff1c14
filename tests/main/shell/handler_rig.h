#pragma once
// The shell set up in demo mode for its handlers: the test holds the tracker
// channel's receiving end and, unless the real saver is wanted, the settings
// snapshots too, so every command and commit can be counted as it is made.
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "settings/config.h"
#include "shell_rig.h"

namespace talvor::test {

struct HandlerRigOptions {
  std::optional<Saved> settings;  // settings.json before the start
  // Keep the saver thread (its settle shortened unless told) and look at
  // settings.json; otherwise the test takes the snapshots.
  bool real_saver = false;
  std::chrono::milliseconds settle{10};
};

class HandlerRig {
 public:
  using Options = HandlerRigOptions;

  explicit HandlerRig(Options options = {}) {
    rig.env["TLVR_DEMO"] = "";
    rig.hold_tracker = true;
    if (options.settings) rig.write_settings(*options.settings);
    AppPlatform platform = rig.platform();
    platform.saver.settle = options.settle;
    auto setup = app_setup(std::move(platform));
    if (!setup.ok()) {
      ADD_FAILURE() << setup.error();
      return;
    }
    rig.shell = std::move(setup.value());
    (void)commands();  // the first configuration
    if (!options.real_saver) {
      SettingsChannel channel = settings_channel();
      store().saver = std::move(channel.sender);  // the saver thread sees its channel close and ends
      snapshot_rx.emplace(std::move(channel.receiver));
    }
  }

  AppState& state() { return rig.state(); }
  SettingsStore& store() { return *rig.shell->ctx.store; }
  const std::filesystem::path settings_path() const { return rig.config() / "settings.json"; }

  // Every command sent since the last call, oldest first.
  std::vector<TrackerCommand> commands() {
    std::vector<TrackerCommand> out;
    for (;;) {
      TrackerCommand c = tracker_command_try_recv(*rig.tracker);
      if (c.kind == TrackerCommand::Kind::None) return out;
      out.push_back(std::move(c));
    }
  }
  std::vector<TrackerCommand::Kind> command_kinds() {
    std::vector<TrackerCommand::Kind> kinds;
    for (const TrackerCommand& c : commands()) kinds.push_back(c.kind);
    return kinds;
  }
  // Every snapshot committed since the last call (held snapshots only).
  std::vector<Saved> snapshots() {
    std::vector<Saved> out;
    while (auto s = snapshot_rx->try_recv()) out.push_back(std::move(*s));
    return out;
  }

  // Waits for settings.json to load and satisfy `done`; its contents then.
  std::optional<Saved> wait_for_file(const std::function<bool(const Saved&)>& done,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return rig.wait_for_file(done, timeout);
  }

  ShellRig rig;
  std::optional<SettingsReceiver> snapshot_rx;
};

using Kind = TrackerCommand::Kind;

}  // namespace talvor::test
