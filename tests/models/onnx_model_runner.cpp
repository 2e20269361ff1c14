// Runs an ONNX model with one float input through the runtime, for the python
// converter tests (python3-onnx has no evaluator of its own).
//   talvor_onnx_model_runner MODEL.onnx INPUT.f32
// INPUT.f32 holds the input's floats in the machine's byte order, as many as
// the model's input shape. Each output goes to stdout as a line "NAME COUNT"
// followed by its values, one a line.
#include <cstdio>
#include <cstring>
#include <functional>
#include <numeric>

#include "end_process.h"
#include "model_test_helpers.h"

using talvor::test::OnnxModel;

namespace {

int run(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODEL.onnx INPUT.f32\n", argv[0]);
    return 2;
  }
  const std::vector<unsigned char> model_bytes = talvor::test::read_file(argv[1]);
  OnnxModel model(model_bytes);
  const std::vector<talvor::test::TensorInfo> inputs = model.inputs();
  if (inputs.size() != 1) {
    std::fprintf(stderr, "%s: %s\n", argv[1],
                 model.error().empty() ? "the model must have one input" : model.error().c_str());
    return 1;
  }
  const std::vector<std::int64_t>& shape = inputs[0].shape;
  const auto count = static_cast<std::size_t>(
      std::accumulate(shape.begin(), shape.end(), std::int64_t{1}, std::multiplies<>()));
  const std::vector<unsigned char> raw = talvor::test::read_file(argv[2]);
  if (raw.size() != count * sizeof(float)) {
    std::fprintf(stderr, "%s: %zu bytes, the input %s takes %zu floats\n", argv[2], raw.size(),
                 inputs[0].name.c_str(), count);
    return 1;
  }
  std::vector<float> data(count);
  std::memcpy(data.data(), raw.data(), raw.size());
  const auto outputs = model.run(inputs[0].name, std::move(data), shape);
  if (outputs.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], model.error().c_str());
    return 1;
  }
  for (const auto& [name, values] : outputs) {
    std::printf("%s %zu\n", name.c_str(), values.size());
    for (float v : values) std::printf("%.9g\n", v);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { talvor::test::end_process(run(argc, argv)); }
