#pragma once
// The simulator access of the controller buttons and camera panels over the
// X-Plane link: UDP while the link talks UDP, the web API otherwise.
#include <memory>
#include <optional>
#include <string>

#include "mapping/sim_access.h"
#include "xplane/web_api.h"

namespace talvor {

struct SimReadOptions {
  std::int32_t udp_frequency = 10;               // RREF rate, per second
  std::chrono::milliseconds udp_timeout{300};    // wait for a first value
};

// One dataref value; a name may end in "[N]" for element N of an array.
std::optional<double> sim_read_dataref_value(SimContext& ctx, const std::string& name,
                                             const SimReadOptions& options = {});

std::shared_ptr<SimAccess> sim_link_access(SimContextPtr ctx, SimReadOptions options = {});

}  // namespace talvor
