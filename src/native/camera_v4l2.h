#pragma once
// Webcams through Video4Linux2: every /dev/videoN node that captures video
// and streams, opened with memory-mapped buffers.
#include <memory>
#include <string>

#include "native/camera_device.h"

namespace talvor {

struct V4l2Options {
  std::string device_dir = "/dev";  // where the videoN nodes live
  CameraTimings timings;
  unsigned buffer_count = 4;
};

std::unique_ptr<CameraSystem> make_v4l2_camera_system(V4l2Options options = {});

}  // namespace talvor
