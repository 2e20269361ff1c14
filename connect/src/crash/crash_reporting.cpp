#include "crash/crash_reporting.h"

#include "crash/crash_delivery.h"
#include "crash/crash_hook.h"

namespace talvor {

bool connect_demo_mode() { return connect_env_text("TLVR_DEMO").has_value(); }

bool crash_reports_pending_start(std::shared_ptr<const ConnectClient> client, bool send_crash_reports) {
  if (!send_crash_reports || connect_demo_mode() || !client) return false;
  connect_spawn_detached([client] { crash_reports_send_pending(*client); });
  return true;
}

}  // namespace talvor
