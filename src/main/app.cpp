#include "main/app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "camera_panel/camera_panel.h"
#include "client/connect_client.h"
#include "crash/crash_delivery.h"
#include "crash/crash_hook.h"
#include "crash/crash_markers.h"
#include "crash/crash_reporting.h"
#include "main/app_version.h"
#include "main/camera_callbacks.h"
#include "main/camera_results.h"
#include "main/controller_callbacks.h"
#include "main/exit_signals.h"
#include "main/link_callbacks.h"
#include "main/presets.h"
#include "main/settings_commit.h"
#include "main/shortcut_callbacks.h"
#include "main/startup_lists.h"
#include "main/tracker_spawn.h"
#include "main/tracking_callbacks.h"
#include "main/trackir_callbacks.h"
#include "main/ui_post.h"
#include "main/ui_settings.h"
#include "main/worker_results.h"
#include "mapping/sim_link_access.h"
#include "native/camera_v4l2.h"
#include "native/exe_folder.h"
#include "native/platform_info.h"
#include "output/trackir_provider.h"
#include "settings/config.h"
#include "tracking/process_env.h"
#include "ui/app_state.h"
#include "xplane/link_start.h"

namespace talvor {

namespace {

[[noreturn]] void fatal_spawn_failure() { fatal_error("failed to spawn thread"); }

void demo_words_apply(AppState& s, std::string_view value) {
  for (DemoWord word : demo_words(value)) {
    switch (word) {
      case DemoWord::Help: s.set_help_visible(true); break;
      case DemoWord::Diag: s.set_diagnostics_visible(true); break;
      case DemoWord::Menu: s.set_menu_open(true); break;
      case DemoWord::Xhint:
        s.set_xcamera_detected(true);
        s.set_xcamera_hint_visible(true);
        break;
      case DemoWord::Camera: s.set_cameras_open(true); break;
      case DemoWord::Update:
        s.set_update_title(QStringLiteral("Version 1.0.1 · Pellam 2"));
        s.set_update_notes(QStringLiteral("1.0.1: Faster face tracking start, fixes for the camera panel."));
        s.set_update_state(2);
        s.set_update_sheet_visible(true);
        break;
      case DemoWord::Running: s.set_tracking_running(true); break;
      case DemoWord::Windows: s.set_platform_windows(true); break;
      case DemoWord::Presets:
        s.set_settings_open(true);
        s.set_presets_open(true);
        break;
      case DemoWord::Offline: s.set_sim_connected(false); break;
      case DemoWord::Xcamera: s.set_xcamera_detected(true); break;
      case DemoWord::Settings: s.set_settings_open(true); break;
      case DemoWord::Advanced:
        s.set_settings_open(true);
        s.set_advanced_visible(true);
        break;
      case DemoWord::Cameratab:
        s.set_settings_open(true);
        s.set_settings_page(2);
        break;
      case DemoWord::Connection:
        s.set_settings_open(true);
        s.set_settings_page(3);
        break;
    }
  }
}

}  // namespace

AppShell::~AppShell() {
  if (saver.joinable()) app_shutdown(*this);
}

Result<std::unique_ptr<AppShell>> app_setup(AppPlatform platform) {
  if (!platform.read_env) platform.read_env = read_env_text;
  platform.capture.read_env = platform.capture.read_env ? platform.capture.read_env : platform.read_env;
  if (!platform.capture.cameras) platform.capture.cameras = make_v4l2_camera_system();
  const std::filesystem::path config = config_dir();
  if (!platform.registry) platform.registry = std::make_shared<FileRegistryStore>(config);

  auto shell = std::make_unique<AppShell>();
  ShellContext& ctx = shell->ctx;
  ctx.config_folder = config;
  ctx.program_folder = platform.program_folder ? *platform.program_folder : app_exe_folder();
  ctx.cameras = platform.capture.cameras;
  ctx.registry = platform.registry;
  ctx.opener = platform.opener ? platform.opener : shell_opener_xdg();
  shell->hotkeys = std::move(platform.hotkeys);

  // 1. The window with its AppState.
  auto app_window = app_window_new();
  if (!app_window) return Error{app_window.error()};
  shell->window = std::make_shared<ShellWindow>(std::move(app_window.value()));
  ctx.window = shell->window;
  ctx.port = shell->window;
  ctx.post = ui_post_new(&shell->window->window().adapter());
  AppState& state = shell->window->state();

  // 2. The link cells and the context over them.
  ctx.link = xplane_link_new();
  ctx.sim = sim_context_new(ctx.link);

  // 3. The tracker thread; in demo mode it posts no status.
  const std::optional<std::string> demo = demo_mode_value(platform.read_env);
  ctx.demo = demo.has_value();
  TrackerSpawnOptions tracker;
  if (!ctx.demo) tracker.post_status = tracker_status_sink(ctx.post, ctx.window);
  tracker.camera = platform.capture;
  tracker.read_env = platform.read_env;
  tracker.quiet_simulator = ctx.demo;
  ctx.tracker = platform.tracker_channel ? platform.tracker_channel()
                                         : tracker_spawn(ctx.link, ctx.sim, std::move(tracker));

  // 4-6. The settings into the window, then the first configuration.
  const Saved saved = load_settings();
  settings_to_ui(saved, state);
  tracker_config_resend(state, ctx.tracker);

  // 7-9. The shortcut slots, the controller with its migrated mappings, the lists.
  std::vector<HotkeyBinding> hotkeys = hotkey_bindings_resolve(saved.hotkeys);
  std::vector<ButtonMapping> mappings = button_mappings_migrate(saved.controller_mappings, actions_table_build());
  ctx.controller = std::make_shared<ControllerState>(actions_table_build());
  ctx.controller->mappings = std::move(mappings);
  ctx.controller->enabled.store(saved.controller_enabled);

  // 10. The settings saver.
  SettingsChannel channel = settings_channel();
  auto saver = settings_saver_thread(std::move(channel.receiver), std::move(platform.saver));
  if (!saver) fatal_spawn_failure();
  shell->saver = std::move(saver.value());

  // 11. The store.
  ctx.store = std::make_shared<SettingsStore>();
  ctx.store->saver = std::move(channel.sender);
  ctx.store->controller = ctx.controller;
  ctx.store->custom_presets = saved.custom_presets;
  ctx.store->sensitivities = saved.sensitivities;
  ctx.store->hotkeys = std::move(hotkeys);
  ctx.store->reference_tuning = tuning_from_ui(state);
  ctx.store->send_crash_reports = saved.send_crash_reports;
  shell->window->set_store(ctx.store);

  // 12. Fill the preset, shortcut and command lists.
  custom_presets_model_refresh(*ctx.store, state);
  shortcut_rows_refresh(*ctx.store, state);
  controller_lists_refresh(state, *ctx.controller);

  // 13. The controller-button worker.
  if (!ctx.demo) {
    auto worker = controller_worker_spawn(ctx.controller, sim_link_access(ctx.sim),
                                          controller_sinks_posting(ctx.post, ctx.port, ui_post_mappings_changed(ctx)));
    if (!worker) fatal_spawn_failure();
    shell->controller = std::move(worker.value());
  }

  // 14. Handlers: aircraft_changed, intervention_step, intervention_reset,
  // shortcut_capture_start, shortcut_key_pressed, controller_enabled_toggled,
  // command_filter_selected, controller_learn, controller_learn_cancel,
  // controller_unassign, controller_clear_all, command_search_edited,
  // settings_save, view_button_assign, view_button_clear.
  install_aircraft_changed(state, ctx);
  install_intervention_handlers(state, ctx);
  install_settings_save(state, ctx);
  install_shortcut_handlers(state, ctx);
  install_controller_handlers(state, ctx);

  // 15. The Linux build keeps the Windows look (menu bar, TrackIR provider);
  // platform_linux turns off what has no counterpart here.
  state.set_platform_windows(true);
  state.set_platform_linux(platform_info().os == "linux");
  state.set_initialised(true);

  // 16. The first camera listing, in both modes.
  ctx.camera_list_first = std::make_shared<std::atomic<bool>>(false);
  camera_list_thread(ctx.cameras, ctx.camera_list_first, camera_list_sink(ctx));

  // 17. Handlers: refresh_cameras, home_refresh_camera, open_camera_privacy_settings.
  install_home_refresh_camera(state, ctx);
  install_camera_list_handlers(state, ctx);

  // 18. The camera-list refresh thread.
  if (!ctx.demo) {
    camera_list_refresh_thread(ctx.cameras, camera_refresh_ask(ctx), camera_list_refresh_sink(ctx),
                               platform.camera_refresh);
  }

  // 19. Handlers: camera_chosen, camera_picker_dismissed.
  install_camera_choice_handlers(state, ctx);

  // 20. The TrackIR registration.
  state.set_trackir_registered(trackir_provider_is_registered(*ctx.registry, ctx.program_folder));

  // 21. Handlers: trackir_register, trackir_restore (one body, with true and false).
  install_trackir_handlers(state, ctx);

  // 22. Demo words.
  if (demo) demo_words_apply(state, *demo);

  // 23. The simulator link.
  if (!ctx.demo) {
    state.set_sim_connected(false);
    state.set_aircraft_name(QString());
    xplane_link_configure(ctx.link, link_settings_from_ui(state));
    start_xplane_link(ctx.link, link_status_sink(ctx.post, ctx.window), sim_fps_sink(ctx.post, ctx.window),
                      std::move(platform.probe));
  } else {
    state.set_sim_connected(demo_sim_connected(*demo));
  }

  // 24. Handler: settings_changed.
  install_settings_changed(state, ctx);

  // 25, 26. The service client; in normal mode the pending crash reports.
  auto service = std::make_shared<const ConnectClient>(connect_client_from_env());
  if (!ctx.demo) {
    shell->sending_pending_reports = crash_reports_pending_start(service, load_settings().send_crash_reports);
  }

  // 27. The version text.
  state.set_app_version_text(QString::fromStdString(app_version_text()));

  // 28. Normal mode: the update check, its scheduler and handlers (update_check,
  // update_install_pressed, update_later).
  if (!ctx.demo) install_update_handlers(state, ctx, service, platform.update);

  // 29. Handlers: factory_preset_select, custom_preset_select, preset_create,
  // custom_preset_overwrite, custom_preset_remove, start_pause_toggle,
  // tracking_stop, tracking_recenter, tracking_rebase, glance_toggle,
  // xplane_reconnect, open_link.
  install_preset_handlers(state, ctx);
  install_tracking_handlers(state, ctx);
  install_link_handlers(state, ctx);

  // 30. The eleven saved-view handlers.
  shell->camera_panel = camera_panel_wire_callbacks(
      ctx.port, sim_link_access(ctx.sim),
      [tracker = ctx.tracker](TrackerCommand command) {
        return !send_tracker_command(tracker, std::move(command)).has_value();
      },
      ctx.post, ctx.config_folder);

  // 31. Handlers: dial_hint_seen, xcamera_hint_dismissed.
  install_hint_handlers(state, ctx);

  return shell;
}

void app_hotkeys_start(AppShell& shell) {
  auto registry = std::make_shared<HotkeyRegistry>();
  if (shell.hotkeys) registry->factory = shell.hotkeys;
  shell.hotkey_registry = registry;
  auto flags = std::make_shared<HotkeyTimerFlags>();
  auto* timer = new QTimer(&shell.window->window().adapter());
  timer->setInterval(80);
  QObject::connect(timer, &QTimer::timeout, [window = shell.ctx.port, registry, flags] {
    hotkeys_timer_tick(window, *flags, *registry);
  });
  timer->start();
}

int app_run(AppShell& shell) {
  app_hotkeys_start(shell);
  std::unique_ptr<QSocketNotifier> quit_on_signal;
  if (auto fd = exit_signals_install({SIGINT, SIGTERM})) {
    quit_on_signal = std::make_unique<QSocketNotifier>(*fd, QSocketNotifier::Read);
    QObject::connect(quit_on_signal.get(), &QSocketNotifier::activated, [fd = *fd] {
      if (exit_signal_take(fd) != 0) QCoreApplication::quit();
    });
  } else {
    std::fprintf(stderr, "talvor: SIGINT and SIGTERM end the program at once: %s\n", fd.error().c_str());
  }
  const Result<void> run = app_window_run(shell.window->window());
  quit_on_signal.reset();
  app_shutdown(shell);
  if (!run) {
    std::fprintf(stderr, "talvor: %s\n", run.error().c_str());
    return 1;
  }
  return 0;
}

void app_shutdown(AppShell& shell) {
  // Handlers and posted closures see the window gone from here on.
  shell.window.reset();
  // The store holds the only sender: the channel closes and the saver writes
  // the newest pending snapshot (after its settle) before it ends.
  if (shell.ctx.store) shell.ctx.store->close_saver();
  if (shell.saver.joinable()) shell.saver.join();
  std::fflush(stdout);
  std::fflush(stderr);
}

int app_main(AppPlatform platform) {
  // Before anything else: an earlier run's markers become reports, then the
  // hook, which uploads each new report only when the settings allow it.
  const std::filesystem::path crash_dir = config_dir() / "crashes";
  crash_markers_set_folder(crash_dir);
  crash_markers_collect();
  CrashReportConfig crash_config = crash_reporter_new(kCrashApp, kCrashVersion, crash_dir);
  if (load_settings().send_crash_reports) crash_config.uploader = crash_report_upload_now;
  crash_hook_install(std::move(crash_config));
  // Early, so a signal during the set-up already asks to quit.
  (void)exit_signals_install({SIGINT, SIGTERM});
  auto shell = app_setup(std::move(platform));
  if (!shell) {
    std::fprintf(stderr, "talvor: %s\n", shell.error().c_str());
    return 1;
  }
  return app_run(**shell);
}

void app_entry(int argc, char** argv) {
  // Arguments are not used; Qt sees only the program's name. The system-wide
  // shortcuts are X11 grabs: on a Wayland desktop the window goes through
  // XWayland unless the user chose a platform.
  static char name[] = "talvor";
  static char platform_flag[] = "-platform";
  static char xcb[] = "xcb";
  static std::vector<char*> args{argc > 0 && argv[0] ? argv[0] : name};
  const char* display = std::getenv("DISPLAY");
  if (display && *display && !std::getenv("QT_QPA_PLATFORM")) args.insert(args.end(), {platform_flag, xcb});
  static int app_argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  // Never destroyed: workers may still post to it while the process ends.
  new QGuiApplication(app_argc, args.data());
  QGuiApplication::setApplicationName(QStringLiteral("Talvor"));
  const int code = app_main();
  std::quick_exit(code);
}

}  // namespace talvor
