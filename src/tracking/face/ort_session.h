#pragma once
// A thin layer over the ONNX Runtime C API: the process-wide environment,
// one model instance per OnnxModel, and float outputs read by name or position.
// Every runtime error comes back as its message text.
#include <onnxruntime_c_api.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "native/result.h"

namespace talvor {

const OrtApi& ort_api();

// The message of a failed runtime call, releasing the status; empty on success.
std::string ort_take_error(OrtStatus* status);

// Makes the inference environment; injectable so tests can count and fail it.
using OnnxEnvCreator = std::function<Result<OrtEnv*>()>;

// The real creator: an environment named "default".
Result<OrtEnv*> onnx_create_default_env();

// Creates its environment at most once, even when several threads ask at the
// same moment; a failure is remembered and returned to every later caller.
class OnnxEnvironment {
 public:
  explicit OnnxEnvironment(OnnxEnvCreator creator);
  ~OnnxEnvironment();
  OnnxEnvironment(const OnnxEnvironment&) = delete;
  OnnxEnvironment& operator=(const OnnxEnvironment&) = delete;

  Result<OrtEnv*> get();

 private:
  OnnxEnvCreator creator_;
  std::once_flag once_;
  OrtEnv* env_ = nullptr;
  std::string error_;
};

// The one environment of the process; it lives until the process ends.
OnnxEnvironment& process_onnx_environment();

struct TensorShape {
  std::string name;
  std::vector<int64_t> dims;  // -1 for a dimension the model leaves open
};

// The outputs of a model's last run, read by name or position: a view of
// what the model holds, valid until it runs again or goes.
class OnnxOutputs {
 public:
  OnnxOutputs() = default;
  OnnxOutputs(std::span<const TensorShape> shapes, std::span<OrtValue* const> values)
      : shapes_(shapes), values_(values) {}

  // The float data of the output with this name, or why it cannot be read.
  Result<std::span<const float>> floats(const std::string& name) const;
  Result<std::span<const float>> floats(size_t position) const;

 private:
  std::span<const TensorShape> shapes_;
  std::span<OrtValue* const> values_;
};

struct SessionOptionsDeleter {
  void operator()(OrtSessionOptions* o) const;
};
using OnnxSessionOptions = std::unique_ptr<OrtSessionOptions, SessionOptionsDeleter>;

// The options every model instance is created with: two intra-op threads whose
// pools block instead of spinning between runs (a spinning pool burns a core
// while the camera waits for its next frame), and the max-efficiency device
// policy where the runtime offers it.
Result<OnnxSessionOptions> onnx_session_options();

// One model instance (session) with its input and output names and shapes.
class OnnxModel {
 public:
  OnnxModel() = default;
  OnnxModel(OnnxModel&&) noexcept = default;
  OnnxModel& operator=(OnnxModel&&) noexcept = default;

  // Created with onnx_session_options().
  static Result<OnnxModel> create(OrtEnv* env, std::span<const unsigned char> bytes);

  bool loaded() const { return session_ != nullptr; }
  const std::vector<TensorShape>& inputs() const { return inputs_; }
  const std::vector<TensorShape>& outputs() const { return outputs_; }
  const TensorShape* input(const std::string& name) const;
  const TensorShape* output(const std::string& name) const;

  // Runs with one named float input over the caller's buffer and asks for
  // every output of the model. The outputs are held until the next run, so
  // a run allocates no lists of its own.
  Result<OnnxOutputs> run(const std::string& input_name, std::span<float> data,
                          std::span<const int64_t> shape);

 private:
  struct SessionDeleter {
    void operator()(OrtSession* s) const;
  };
  struct MemoryDeleter {
    void operator()(OrtMemoryInfo* m) const;
  };
  std::unique_ptr<OrtSession, SessionDeleter> session_;
  // The values of the last run, one for each output (null where none).
  class RunValues {
   public:
    RunValues() = default;
    RunValues(RunValues&& other) noexcept;
    RunValues& operator=(RunValues&& other) noexcept;
    ~RunValues();
    void release();  // keeps one null entry for each output
    std::vector<OrtValue*> values;
  };
  std::unique_ptr<OrtMemoryInfo, MemoryDeleter> memory_;
  std::vector<TensorShape> inputs_;
  std::vector<TensorShape> outputs_;
  // outputs_' names for the runtime. A move of outputs_ moves its buffer, not
  // the strings in it, so the pointers stay good.
  std::vector<const char*> output_names_;
  RunValues last_;
};

}  // namespace talvor
