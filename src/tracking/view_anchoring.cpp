#include "tracking/view_anchoring.h"

// Placeholders until the view anchoring is built with the pose output: the
// base view is never confirmed (direct output maps nothing), rebase and
// recentre change nothing, auto-centre never fires and a glide does not move.

namespace talvor {

void tracker_capture_base_view(Tracker&) {}

void tracker_rebase(Tracker&, std::optional<ViewPose>, double) {}

void tracker_recenter(Tracker&, double) {}

bool auto_center_due(Tracker&, const MappedPose&, double) { return false; }

void tracker_glide_start(Tracker&, const ViewPose&, double, bool, double) {}

void tracker_glide_advance(Tracker&, double) {}

}  // namespace talvor
