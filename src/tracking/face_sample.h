#pragma once
// The latest head sample, shared between the capture thread (writer) and the
// tracker thread (reader) under one mutex.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "tracking/types.h"

namespace talvor {

struct FaceSample {
  Quat rotation;                 // (qx, -qy, -qz, qw) of the solved face rotation
  std::int32_t kind = 2;         // 1 face, 0 no usable face (neutral pose), 2 no sample
  EyeValues eyes;
  Vec3 translation;              // metres: (-tx, ty, tz) of the solved translation
  std::uint8_t has_face = 0;
  std::uint8_t low_confidence = 0;
};

struct FaceSampleSlot {
  std::mutex mutex;
  // When the last face sample was written; unset until the first face.
  std::optional<std::chrono::steady_clock::time_point> sample_time;
  FaceSample sample;             // created with kind 2
  std::string status;            // the capture thread's latest status or error line
  // Bumped by the capture thread on every decoded frame, face or not, so the
  // tracker counts the camera's frame rate and notices a silent camera.
  std::uint64_t frame_count = 0;
};

}  // namespace talvor
