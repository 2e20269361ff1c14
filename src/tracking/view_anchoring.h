#pragma once
// The tracker's view anchoring: confirming the base view, rebasing, recentring,
// auto-centre and the glide to a saved view. All run on the tracker thread.
#include <optional>

#include "tracking/tracker.h"

namespace talvor {

// One step of the base-view confirmation (direct output, base not ready).
void tracker_capture_base_view(Tracker& tracker);
// A new base view: the given one, or the simulator's current view.
void tracker_rebase(Tracker& tracker, std::optional<ViewPose> view, double now);
// Back to the base (or zero) with a new face reference.
void tracker_recenter(Tracker& tracker, double now);
// The auto-centre test, called after every valid mapped pose while auto-centre is on.
bool auto_center_due(Tracker& tracker, const MappedPose& pose, double now);
// Starts the glide of the simulator view to a target; it ends with a rebase when asked.
void tracker_glide_start(Tracker& tracker, const ViewPose& target, double duration,
                         bool rebase_at_end, double now);
// Advances a running glide.
void tracker_glide_advance(Tracker& tracker, double now);

// Cubic ease in and out from a to b; heading and roll take the short way round
// and stay in [0, 360), pitch and positions interpolate straight.
ViewPose view_pose_lerp(const ViewPose& a, const ViewPose& b, double fraction);

}  // namespace talvor
