// The face models and tables compiled into the program.
#pragma once

#include <span>
#include <string_view>

namespace talvor::models {

// Face detector: input "input" [1, 128, 128, 3]; outputs "regressors"
// [1, 896, 16] and "classificators" [1, 896, 1].
std::span<const unsigned char> detector_onnx();

// Face landmarks: input "input_12" [1, N, N, 3]; outputs "Identity"
// [1, 1, 1, 3 * P] and "Identity_1" [1, 1, 1, 1], with N and P below.
std::span<const unsigned char> landmark_onnx();

// Blendshapes: input "serving_default_input_points:0" [1, 146, 2], 52 outputs.
// Empty when the build embeds no blendshape model (the default build).
std::span<const unsigned char> blendshape_onnx();

// Input side N of the landmark model (192 by default, 256 with the full models).
int landmark_input_size();

// Points P of the landmark model (468 by default, 478 with the full models).
int landmark_points();

// The canonical face: 468 points of x, y, z in centimetres, in landmark order.
std::span<const float> canonical_face();

// The pose fit's landmark weights as text: lines "index weight".
std::string_view landmark_weights();

// The 146 landmark indices that feed the blendshape model, in input order.
std::span<const int> blendshape_indices();

}  // namespace talvor::models
