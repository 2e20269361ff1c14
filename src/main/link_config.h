#pragma once
// Writes the configured simulator address and connection mode into the link
// cells, as the set-up does before the link threads start and the reconnect
// does before it wakes the link thread.
#include <cstdint>
#include <string>

#include "xplane/link.h"

namespace talvor {

struct LinkSettings {
  std::string host;      // xplane_host
  std::string port;      // xplane_port (web API)
  std::string udp_port;  // xplane_udp_port
  std::int32_t connection_mode = 0;
  bool custom_connection = false;
};

// Texts are trimmed, not checked. The mode cell takes the low byte; UDP (1)
// and the web API (2) fix the transport, any other mode leaves it to the probe.
void xplane_link_configure(const XPlaneLink& link, const LinkSettings& settings);

}  // namespace talvor
