#pragma once
// The crop's instruction-set paths, open to tests so that each is checked on
// any machine that can run it. All give the same values to the bit.
#include <cstdint>
#include <span>

#include "tracking/face/face_geometry.h"

namespace talvor::detail {

enum class CropPath { scalar, sse2, avx2 };

// Whether this build and this processor can take `path`.
bool crop_path_available(CropPath path);

// The fastest path available, chosen once.
CropPath best_crop_path();

// face_crop_to_tensor by `path`; a path this machine cannot take (or, for
// AVX2, a frame beyond 32-bit offsets) falls back to SSE2.
void face_crop_to_tensor(CropPath path, std::span<const uint8_t> rgb, int width, int height,
                         const FaceRegion& region, int n, std::span<float> out);

}  // namespace talvor::detail
