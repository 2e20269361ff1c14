#pragma once
// The program's spine: the process entry, the main body and the set-up that
// creates every long-lived object of the shell, starts the workers, copies
// the saved settings into the window and installs the window's handlers.
// Everything here runs on the main thread, which becomes the UI thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "hotkeys/hotkeys.h"
#include "main/demo_mode.h"
#include "main/shell_context.h"
#include "main/update_flow.h"
#include "native/result.h"
#include "settings/settings_saver.h"
#include "tracking/camera_controller.h"
#include "tracking/camera_lists.h"
#include "xplane/probe.h"

namespace talvor {

struct CameraPanelState;

// What the set-up takes from the platform; tests put fakes in. Empty members
// take the real thing.
struct AppPlatform {
  // The capture threads' environment; its camera system also lists the
  // webcams (none: the V4L2 cameras).
  CaptureEnvironment capture;
  // None: registry.json in the configuration folder.
  std::shared_ptr<RegistryStore> registry;
  // None: xdg-open.
  std::shared_ptr<ShellOpener> opener;
  // None: the executable's folder.
  std::optional<std::filesystem::path> program_folder;
  ProbeOptions probe;
  SettingsSaverOptions saver;
  CameraRefreshTimings camera_refresh;
  // None: the process environment, where only valid UTF-8 counts as set.
  EnvReader read_env;
  // None: the X11 shortcut facility.
  HotkeyFacilityFactory hotkeys;
  // None: the tracker thread. Set, it gives the channel the set-up sends its
  // tracker commands to, and no tracker thread starts.
  std::function<TrackerCommandSender()> tracker_channel;
  UpdatePlatform update;
};

// What the set-up leaves running. `window` is the only strong handle of the
// window; the rest is kept for the way out (the saver is joined so that no
// setting is lost) and for tests.
struct AppShell {
  std::shared_ptr<ShellWindow> window;
  ShellContext ctx;
  std::thread saver;
  std::jthread controller;  // destroying it stops the controller worker
  std::shared_ptr<CameraPanelState> camera_panel;
  HotkeyFacilityFactory hotkeys;
  // The system-wide shortcuts, once `app_hotkeys_start` ran.
  std::shared_ptr<HotkeyRegistry> hotkey_registry;
  bool sending_pending_reports = false;  // the pending crash reports' thread started

  AppShell() = default;
  AppShell(const AppShell&) = delete;
  AppShell& operator=(const AppShell&) = delete;
  // Closes the settings channel and waits for the saver.
  ~AppShell();
};

Result<std::unique_ptr<AppShell>> app_setup(AppPlatform platform = {});

// Starts the 80 ms shortcut timer on the window, for as long as it lives.
void app_hotkeys_start(AppShell& shell);

// Starts the 80 ms shortcut timer, runs the window until it is closed (or
// SIGINT or SIGTERM arrives), then releases the window, lets the saver write
// what is pending and returns the exit code.
int app_run(AppShell& shell);

// Releases the window, closes the settings channel and joins the saver.
void app_shutdown(AppShell& shell);

// The main body: returns the exit code.
int app_main(AppPlatform platform = {});

// The process entry: never returns (the process ends without running static
// destructors under the still-running worker threads).
[[noreturn]] void app_entry(int argc, char** argv);

}  // namespace talvor
