#pragma once
// Starts the link threads: the beacon listener, the frame-rate poller and the
// link thread, each detached for the life of the process.
#include <functional>

#include "xplane/link.h"
#include "xplane/probe.h"

namespace talvor {

// Starts one detached thread; a thread that cannot be made is a fatal error,
// "failed to spawn thread" (a crash report, then abort).
void xplane_spawn_detached(std::function<void()> body);

void udp_thread_spawn(std::shared_ptr<LockedCell<std::optional<BeaconInfo>>> beacon);

// `post_status` gets each LinkStatus, `post_fps` each simulator frame rate;
// both run on the posting thread and must hand over to the UI thread.
// `probe` sets the link thread's waits and time-outs.
void start_xplane_link(const XPlaneLink& link, LinkStatusSink post_status, std::function<void(int32_t)> post_fps,
                       ProbeOptions probe = {});

}  // namespace talvor
