#pragma once
// Crash reporting as the application shell starts it. In app_main, before
// anything else: crash_markers_set_folder and crash_markers_collect turn an
// earlier run's markers into reports, then crash_reporter_new with kCrashApp
// and kCrashVersion, the uploader when the loaded settings send crash reports,
// and crash_hook_install. In app_setup, once the shared client exists:
//     crash_reports_pending_start(client, load_settings().send_crash_reports);
#include <memory>

#include "client/connect_client.h"

namespace talvor {

inline constexpr const char* kCrashApp = "talvor-desktop";
inline constexpr const char* kCrashVersion = "1.0.0";

// True while TLVR_DEMO is set as valid text (an empty value included).
bool connect_demo_mode();

// Starts the unnamed thread that sends the reports left in the crash folder,
// unless `send_crash_reports` is off or TLVR_DEMO is set. True when started;
// a thread that cannot be started ends the program ("failed to spawn thread").
bool crash_reports_pending_start(std::shared_ptr<const ConnectClient> client, bool send_crash_reports);

}  // namespace talvor
