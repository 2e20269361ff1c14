#pragma once
// Crash reporting as the application shell starts it. Two calls, in order:
//
//   app_main, on a normal start, before anything else:
//     crash_reporting_start(config_dir() / "crashes", load_settings().send_crash_reports);
//   app_setup, once the shared client exists:
//     crash_reports_pending_start(client, load_settings().send_crash_reports);
#include <filesystem>
#include <memory>

#include "client/connect_client.h"

namespace talvor {

inline constexpr const char* kCrashApp = "talvor-desktop";
inline constexpr const char* kCrashVersion = "1.0.0";

// Sets the crash folder, turns markers left by a dead run into reports, and
// installs the fault hook; its uploader sends each new report at once when
// `send_crash_reports` is on.
void crash_reporting_start(const std::filesystem::path& crash_dir, bool send_crash_reports);

// True while TLVR_DEMO is set as valid text (an empty value included).
bool connect_demo_mode();

// Starts the unnamed thread that sends the reports left in the crash folder,
// unless `send_crash_reports` is off or TLVR_DEMO is set. True when started;
// a thread that cannot be started ends the program ("failed to spawn thread").
bool crash_reports_pending_start(std::shared_ptr<const ConnectClient> client, bool send_crash_reports);

}  // namespace talvor
