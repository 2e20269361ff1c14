#pragma once
// The face pipeline: from one RGB frame to whether a face is there, its
// landmarks, expression coefficients and metric head pose. The capture thread
// loads one FaceModels and runs it once per frame; between frames the face
// region is carried over so the detector only runs while no face is followed.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "native/result.h"
#include "tracking/face/face_frame.h"
#include "tracking/face/face_geometry.h"
#include "tracking/face/face_pose.h"
#include "tracking/face/ort_session.h"

namespace talvor {

inline constexpr size_t kBlendshapeCount = 52;
inline constexpr size_t kBlendshapeInputs = 146;

struct FaceResult {
  std::array<float, kBlendshapeCount> blendshapes{};  // each in [0, 1]; all 0 when unavailable
  std::array<float, 4> rotation{0, 0, 0, 1};           // unit quaternion x, y, z, w
  // Landmarks in frame pixels (z in the same pixel scale); absent: no face,
  // and the other fields mean nothing.
  std::optional<std::vector<FacePoint>> landmarks;
  std::array<float, 3> translation{};  // metres, camera frame (x right, y up, z to the viewer)
  float score = 0;                     // the landmark model's face score
};

struct FaceModels {
  OnnxModel detector_model;
  OnnxModel landmark_model;
  OnnxModel blendshape_model;  // not loaded when the program carries no blendshape model
  std::vector<std::array<float, 3>> canonical_face;  // 468 points, centimetres
  std::vector<LandmarkWeight> landmark_weights;
  std::vector<Anchor> anchors;
  bool region_tracked = false;
  FaceRegion region;  // valid while region_tracked

  // Taken from the landmark model's own shapes: the crop side N and point count P.
  int landmark_crop = 0;
  size_t landmark_points = 0;
  std::vector<uint32_t> blendshape_indices;  // the landmarks fed to the blendshape model

  // Input buffers reused from frame to frame.
  std::vector<float> detector_buffer;
  std::vector<float> landmark_buffer;
  std::vector<float> blendshape_buffer;
};

// What a load is made from: model bytes and the face geometry.
struct FaceModelSources {
  std::span<const unsigned char> detector;
  std::span<const unsigned char> landmarks;
  std::span<const unsigned char> blendshapes;  // empty: no blendshape step
  std::span<const float> canonical_face;       // 468 × (x, y, z)
  std::vector<LandmarkWeight> landmark_weights;
  std::span<const int> blendshape_indices;  // 146 landmark indices
};

// "index weight" lines; lines that do not parse are skipped.
std::vector<LandmarkWeight> parse_landmark_weights(std::string_view text);

// Loads the models the program carries, in the process-wide environment.
Result<FaceModels> face_models_load();

// Loads from the given sources in the given environment.
Result<FaceModels> face_models_load_from(const FaceModelSources& sources,
                                         OnnxEnvironment& environment = process_onnx_environment());

// Runs the pipeline on one 8-bit RGB frame (row-major, 3 bytes a pixel) and
// updates the models' region. Never fails: a frame without a usable face
// gives a result without landmarks.
FaceResult run_face_models(FaceModels& models, std::span<const uint8_t> rgb, int width,
                           int height);

// The same on a frame read in parts: the detector on its reduced form, the
// landmarks on the full-size pixels around the face region. A frame that
// cannot be decoded gives a result without landmarks.
FaceResult run_face_models(FaceModels& models, FaceFrame& frame);

}  // namespace talvor
