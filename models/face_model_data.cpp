#include "face_model_data.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <vector>

// Defined by the generated assembly (tools/models/embed.py).
extern "C" {
extern const unsigned char talvor_models_detector[];
extern const std::uint64_t talvor_models_detector_size;
extern const unsigned char talvor_models_landmarks[];
extern const std::uint64_t talvor_models_landmarks_size;
extern const unsigned char talvor_models_blendshapes[];
extern const std::uint64_t talvor_models_blendshapes_size;
extern const float talvor_models_canonical_face[];
extern const std::uint64_t talvor_models_canonical_face_size;
extern const char talvor_models_landmark_weights[];
extern const std::uint64_t talvor_models_landmark_weights_size;
extern const char talvor_models_blendshape_indices[];
extern const std::uint64_t talvor_models_blendshape_indices_size;
}

static_assert(std::endian::native == std::endian::little,
              "the canonical face is stored as little-endian floats");

namespace talvor::models {

std::span<const unsigned char> detector_onnx() {
  return {talvor_models_detector, talvor_models_detector_size};
}

std::span<const unsigned char> landmark_onnx() {
  return {talvor_models_landmarks, talvor_models_landmarks_size};
}

std::span<const unsigned char> blendshape_onnx() {
  return {talvor_models_blendshapes, talvor_models_blendshapes_size};
}

int landmark_input_size() { return TALVOR_LANDMARK_INPUT_SIZE; }

int landmark_points() { return TALVOR_LANDMARK_POINTS; }

std::span<const float> canonical_face() {
  return {talvor_models_canonical_face, talvor_models_canonical_face_size / sizeof(float)};
}

std::string_view landmark_weights() {
  return {talvor_models_landmark_weights, talvor_models_landmark_weights_size};
}

std::span<const int> blendshape_indices() {
  // Parsed once from the embedded text: one index per line.
  static const std::vector<int> indices = [] {
    std::vector<int> out;
    const std::string_view text(talvor_models_blendshape_indices,
                                talvor_models_blendshape_indices_size);
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      while (p < end && (*p == '\n' || *p == '\r' || *p == ' ')) ++p;
      int value = 0;
      const auto [next, error] = std::from_chars(p, end, value);
      if (error != std::errc{}) break;
      out.push_back(value);
      p = next;
    }
    return out;
  }();
  return indices;
}

}  // namespace talvor::models
