#pragma once
// Builds the tracker's configuration from a settings snapshot.
#include "settings/saved.h"
#include "tracking/types.h"

namespace talvor {

// Position dead zones go from centimetres to metres, glance modes outside
// 0..3 become 0, transitions are instant when not smooth, and the target rate
// is carried only with a fixed rate (0 otherwise).
TrackerConfig tracker_config_from_saved(const Saved& saved);

}  // namespace talvor
