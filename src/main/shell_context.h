#pragma once
// The shared objects the set-up makes and its handlers hold. A handler
// captures a copy (every member is a shared handle) and reaches the window
// only through `ui_window(ctx.window)`, which gives nothing off the UI thread
// or once the window is gone.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "main/settings_store.h"
#include "main/shell_window.h"
#include "mapping/controller.h"
#include "native/camera_device.h"
#include "native/registry_store.h"
#include "native/shell_opener.h"
#include "tracking/command_channel.h"
#include "xplane/web_api.h"

namespace talvor {

struct ShellContext {
  ShellHandle window;
  WindowHandle port;  // the same window, as the logic libraries hold it
  UiPost post;
  bool demo = false;
  std::filesystem::path config_folder;
  std::filesystem::path program_folder;  // where NPClient64.dll is looked for
  XPlaneLink link;
  SimContextPtr sim;
  TrackerCommandSender tracker;
  std::shared_ptr<SettingsStore> store;
  std::shared_ptr<ControllerState> controller;
  std::shared_ptr<CameraSystem> cameras;
  std::shared_ptr<std::atomic<bool>> camera_list_first;  // a listing has finished
  // Counts the camera lists shown, so that a thumbnail of an earlier list is
  // dropped. UI thread only.
  std::shared_ptr<std::uint64_t> camera_listing = std::make_shared<std::uint64_t>(0);
  std::shared_ptr<ShellOpener> opener;  // web links and the camera privacy page
  std::shared_ptr<RegistryStore> registry;  // registration check, register and restore
};

}  // namespace talvor
