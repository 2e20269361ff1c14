#include "xplane/link_start.h"

#include <system_error>
#include <thread>

#include "crash/crash_hook.h"
#include "xplane/beacon.h"
#include "xplane/pollers.h"

namespace talvor {

void xplane_spawn_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    fatal_error("failed to spawn thread");
  }
}

void udp_thread_spawn(std::shared_ptr<LockedCell<std::optional<BeaconInfo>>> beacon) {
  xplane_spawn_detached([beacon] { xplane_beacon_listener(beacon); });
}

void start_xplane_link(const XPlaneLink& link, LinkStatusSink post_status, std::function<void(int32_t)> post_fps,
                       ProbeOptions probe) {
  udp_thread_spawn(link.beacon);
  auto fps_ctx = sim_context_new(link);
  xplane_spawn_detached([fps_ctx, post_fps] { sim_fps_poller(fps_ctx, post_fps); });
  xplane_spawn_detached(
      [link, post_status, probe = std::move(probe)] { xplane_link_thread(link, post_status, probe); });
}

}  // namespace talvor
