// Small helpers for the converted-model tests: running an ONNX model through
// the runtime's C API, decoding the JPEG fixture, the face crop and a PNG writer.
#pragma once

#include <onnxruntime_c_api.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace talvor::test {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row-major, 3 bytes a pixel
};

// A decoded JPEG file; an empty image when the file cannot be read.
Image read_jpeg(const std::string& path);

// Writes an RGB image as a PNG file (uncompressed deflate blocks); false on failure.
bool write_png(const std::string& path, const Image& image);

// N x N x 3 floats in [0, 1]: the rotated square (cx, cy, size, angle) sampled
// bilinearly, pixels outside the frame black.
std::vector<float> crop_square(const Image& image, float cx, float cy, float size, float angle,
                               int n);

struct TensorInfo {
  std::string name;
  std::vector<std::int64_t> shape;
};

// One model session; every call reports runtime failures through `error`.
// Without a graph optimisation level the session takes the runtime's default,
// as the program's do.
class OnnxModel {
 public:
  explicit OnnxModel(std::span<const unsigned char> bytes,
                     std::optional<GraphOptimizationLevel> optimisation = std::nullopt);
  ~OnnxModel();
  OnnxModel(const OnnxModel&) = delete;
  OnnxModel& operator=(const OnnxModel&) = delete;

  const std::string& error() const { return error_; }
  std::vector<TensorInfo> inputs();
  std::vector<TensorInfo> outputs();
  // Runs with one float input; all outputs by name, empty on failure.
  std::map<std::string, std::vector<float>> run(const std::string& input,
                                                std::vector<float> data,
                                                const std::vector<std::int64_t>& shape);

 private:
  std::vector<TensorInfo> describe(bool inputs);
  bool check(OrtStatus* status);

  OrtSession* session_ = nullptr;
  std::string error_;
};

// The bytes of a file, empty when it cannot be read.
std::vector<unsigned char> read_file(const std::string& path);

}  // namespace talvor::test
