#include "crash/crash_reporting.h"

#include "crash/crash_delivery.h"
#include "crash/crash_hook.h"
#include "crash/crash_markers.h"

namespace talvor {

void crash_reporting_start(const std::filesystem::path& crash_dir, bool send_crash_reports) {
  crash_markers_set_folder(crash_dir);
  crash_markers_collect();
  CrashReportConfig config = crash_reporter_new(kCrashApp, kCrashVersion, crash_dir);
  if (send_crash_reports) config.uploader = crash_report_upload_now;
  crash_hook_install(std::move(config));
}

bool connect_demo_mode() { return connect_env_text("TLVR_DEMO").has_value(); }

bool crash_reports_pending_start(std::shared_ptr<const ConnectClient> client, bool send_crash_reports) {
  if (!send_crash_reports || connect_demo_mode() || !client) return false;
  connect_spawn_detached([client] { crash_reports_send_pending(*client); });
  return true;
}

}  // namespace talvor
