#pragma once
// The smooth move of the output pose between two views.
#include <optional>

#include "tracking/types.h"

namespace talvor {

struct ViewTransition {
  ViewPose from;
  ViewPose current;
  ViewPose target;
  double start = 0.0;
  double end = 0.0;  // a move runs only while start < end
  bool smooth = false;  // off: every new target is handed out at once
  bool ease = false;    // smoothstep instead of a straight line
};

// from, current and target := pose; start = end = 0.
void transition_set(ViewTransition& transition, const ViewPose& pose);

// Starts a move to the target from where the running move stands now. With
// transitions off, or a duration of zero or less, the target is handed back at once.
std::optional<ViewPose> transition_retarget(ViewTransition& transition, const ViewPose& target,
                                            double duration, double now);

// The point of the running move; a finished move keeps giving its target.
std::optional<ViewPose> transition_sample(ViewTransition& transition, double now);

// True when any angle differs by more than the angle band or any position by
// more than the position band.
bool output_change_exceeds(const ViewPose& a, const ViewPose& b, float angle_band,
                           float position_band);

}  // namespace talvor
