#pragma once
// A synthetic swaying head, used instead of the camera when TLVR_SIMULATED is set.
#include "tracking/face_sample.h"

namespace talvor {

// Writes the simulated face at time t (seconds) into `sample`: rotation,
// translation and flags; the eye values are left as the caller's buffer holds
// them (kind 0 keeps the eye stage off).
void simulated_pose(double t, FaceSample& sample);

}  // namespace talvor
