#pragma once
// X-Plane's multicast beacon (BECN): the listener keeps the newest
// announcement of a master X-Plane in the link's beacon cell.
#include <optional>
#include <string>
#include <string_view>

#include "xplane/link.h"

namespace talvor {

struct BecnFields {
  int32_t version = 0;
  uint16_t port = 0;
};

// A BECN datagram of X-Plane itself (beacon major version 1, host id 1) in
// the master role (role 1), announcing a non-zero port; none otherwise.
std::optional<BecnFields> parse_becn(std::string_view datagram);

// The BeaconInfo a taken datagram writes: the sender's IP with the announced
// port; a negative version becomes 0.
BeaconInfo beacon_info_from(const BecnFields& fields, const sockaddr_storage& sender, SteadyClock::time_point now);

struct BeaconOptions {
  std::string group = "239.255.1.1";
  uint16_t port = 49707;
  std::string interface_address = "0.0.0.0";  // the system's default
  Millis receive_timeout{1000};
  Millis retry_wait{5000};
  // Ends the listener when it returns true (tests); the program never stops it.
  std::function<bool()> stop = [] { return false; };
};

// The listener thread's body: sets up (retrying), then listens.
void xplane_beacon_listener(std::shared_ptr<LockedCell<std::optional<BeaconInfo>>> cell, BeaconOptions options = {});

}  // namespace talvor
