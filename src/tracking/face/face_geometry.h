#pragma once
// The image-space steps of the face pipeline: detector anchors and decoding,
// the rotated-square crop, landmark decoding and the region carried to the
// next frame. Pure functions, so each can be checked on its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace talvor {

// A rotated square in frame pixels.
struct FaceRegion {
  float center_x = 0;
  float center_y = 0;
  float size = 0;
  float rotation = 0;  // radians
};

// Columns [x0, x1) and rows [y0, y1) of a frame.
struct PixelArea {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

struct FacePoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

using Anchor = std::array<float, 2>;

inline constexpr int kDetectorSize = 128;
inline constexpr size_t kAnchorCount = 896;
inline constexpr size_t kRegressorStride = 16;
// Landmarks 0..467 are the face mesh; later ones (the irises) are ignored by
// the region and the fit.
inline constexpr size_t kMeshPoints = 468;

// The detector's 896 anchor centres in the unit square.
std::vector<Anchor> detector_anchors();

// θ mapped into [-π, π).
float normalize_angle(float theta);

// The region cropped into an N×N×3 tensor of values in [0, 1], row-major with
// R, G, B interleaved; pixels outside the frame count as 0. `out` must hold
// N·N·3 floats; `rgb` holds width·height·3 bytes.
void face_crop_to_tensor(std::span<const uint8_t> rgb, int width, int height,
                         const FaceRegion& region, int n, std::span<float> out);
std::vector<float> face_crop_to_tensor(std::span<const uint8_t> rgb, int width, int height,
                                       const FaceRegion& region, int n);

// The pixels face_crop_to_tensor reads for `region` in a width×height frame
// (with a pixel to spare on each side); the whole frame for a region that is
// not finite.
PixelArea face_crop_area(const FaceRegion& region, int width, int height);

// The detector's input: the square of side max(W, H) centred on the frame,
// cropped to 128×128 and scaled to [-1, 1]. `out` holds 128·128·3 floats.
void detector_input(std::span<const uint8_t> rgb, int width, int height, std::span<float> out);

// The anchor score of one raw classifier value.
float detector_score(float raw);

// The index of the first anchor with the highest score above 0.5, looking at
// no more than the anchors there are.
std::optional<size_t> best_anchor(std::span<const float> raw_scores, size_t anchor_count);

// The face region of the best detection, or none (no score above 0.5, or too
// few regressor values for the best anchor).
std::optional<FaceRegion> decode_detection(std::span<const float> regressors,
                                           std::span<const float> raw_scores,
                                           std::span<const Anchor> anchors, int width,
                                           int height);

// Landmarks from the landmark model's crop-pixel output (3 values a point)
// for a crop of N×N pixels taken from `region`.
std::vector<FacePoint> decode_landmarks(std::span<const float> raw, size_t points, int n,
                                        const FaceRegion& region);

// The region for the next frame, from landmarks 33 and 263 (its angle) and the
// extent of the first 468 landmarks. Needs at least 468 points.
FaceRegion region_from_landmarks(std::span<const FacePoint> landmarks);

}  // namespace talvor
