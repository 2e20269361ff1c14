#include "tracking/face/ort_session.h"

#include <algorithm>
#include <utility>

namespace talvor {

const OrtApi& ort_api() {
  static const OrtApi* api = OrtGetApiBase()->GetApi(ORT_API_VERSION);
  return *api;
}

std::string ort_take_error(OrtStatus* status) {
  if (!status) return {};
  std::string text = ort_api().GetErrorMessage(status);
  ort_api().ReleaseStatus(status);
  if (text.empty()) text = "model runtime error";
  return text;
}

Result<OrtEnv*> onnx_create_default_env() {
  OrtEnv* env = nullptr;
  // The runtime's own warnings (graph clean-up notes at load) are not the
  // user's concern; its errors come back as values anyway.
  std::string error = ort_take_error(ort_api().CreateEnv(ORT_LOGGING_LEVEL_ERROR, "default", &env));
  if (!error.empty()) return make_error(std::move(error));
  return env;
}

OnnxEnvironment::OnnxEnvironment(OnnxEnvCreator creator) : creator_(std::move(creator)) {}

OnnxEnvironment::~OnnxEnvironment() {
  if (env_) ort_api().ReleaseEnv(env_);
}

Result<OrtEnv*> OnnxEnvironment::get() {
  std::call_once(once_, [this] {
    Result<OrtEnv*> made = creator_();
    if (made && *made) {
      env_ = *made;
    } else {
      error_ = made ? std::string("model runtime environment missing") : made.error();
      if (error_.empty()) error_ = "model runtime environment could not be created";
    }
  });
  if (!env_) return make_error(error_);
  return env_;
}

OnnxEnvironment& process_onnx_environment() {
  // Never destroyed: model instances of capture threads may outlive static teardown.
  static OnnxEnvironment* environment = new OnnxEnvironment(onnx_create_default_env);
  return *environment;
}

// --- outputs ---

Result<std::span<const float>> OnnxOutputs::floats(const std::string& name) const {
  for (size_t i = 0; i < shapes_.size(); ++i) {
    if (shapes_[i].name == name) return floats(i);
  }
  return make_error("model has no output " + name);
}

Result<std::span<const float>> OnnxOutputs::floats(size_t position) const {
  if (position >= values_.size() || !values_[position]) {
    return make_error("model output " + std::to_string(position) + " missing");
  }
  const OrtApi& api = ort_api();
  OrtValue* value = values_[position];
  int is_tensor = 0;
  std::string error = ort_take_error(api.IsTensor(value, &is_tensor));
  if (!error.empty()) return make_error(std::move(error));
  if (!is_tensor) return make_error("model output is not a tensor");

  OrtTensorTypeAndShapeInfo* info = nullptr;
  error = ort_take_error(api.GetTensorTypeAndShape(value, &info));
  if (!error.empty()) return make_error(std::move(error));
  ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
  size_t count = 0;
  error = ort_take_error(api.GetTensorElementType(info, &type));
  if (error.empty()) error = ort_take_error(api.GetTensorShapeElementCount(info, &count));
  api.ReleaseTensorTypeAndShapeInfo(info);
  if (!error.empty()) return make_error(std::move(error));
  if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) return make_error("model output is not float");

  float* data = nullptr;
  error = ort_take_error(api.GetTensorMutableData(value, reinterpret_cast<void**>(&data)));
  if (!error.empty()) return make_error(std::move(error));
  if (!data && count > 0) return make_error("model output has no data");
  return std::span<const float>(data, count);
}

// --- model instances ---

void OnnxModel::SessionDeleter::operator()(OrtSession* s) const { ort_api().ReleaseSession(s); }
void OnnxModel::MemoryDeleter::operator()(OrtMemoryInfo* m) const { ort_api().ReleaseMemoryInfo(m); }

OnnxModel::RunValues::RunValues(RunValues&& other) noexcept : values(std::exchange(other.values, {})) {}

OnnxModel::RunValues& OnnxModel::RunValues::operator=(RunValues&& other) noexcept {
  if (this != &other) {
    release();
    values = std::exchange(other.values, {});
  }
  return *this;
}

OnnxModel::RunValues::~RunValues() { release(); }

void OnnxModel::RunValues::release() {
  for (OrtValue*& v : values) {
    if (v) ort_api().ReleaseValue(v);
    v = nullptr;
  }
}

namespace {

struct TypeInfoDeleter {
  void operator()(OrtTypeInfo* t) const { ort_api().ReleaseTypeInfo(t); }
};

using NameGetter = OrtStatus* (*)(const OrtSession*, size_t, OrtAllocator*, char**);
using TypeGetter = OrtStatus* (*)(const OrtSession*, size_t, OrtTypeInfo**);

// Names and dims of a session's inputs or outputs. A non-tensor entry keeps
// its name with no dims.
Result<std::vector<TensorShape>> describe(OrtSession* session, size_t count, NameGetter get_name,
                                          TypeGetter get_type) {
  const OrtApi& api = ort_api();
  OrtAllocator* allocator = nullptr;
  std::string error = ort_take_error(api.GetAllocatorWithDefaultOptions(&allocator));
  if (!error.empty()) return make_error(std::move(error));
  std::vector<TensorShape> shapes;
  for (size_t i = 0; i < count; ++i) {
    TensorShape shape;
    char* name = nullptr;
    error = ort_take_error(get_name(session, i, allocator, &name));
    if (!error.empty()) return make_error(std::move(error));
    shape.name = name;
    (void)ort_take_error(api.AllocatorFree(allocator, name));

    OrtTypeInfo* raw_type = nullptr;
    error = ort_take_error(get_type(session, i, &raw_type));
    if (!error.empty()) return make_error(std::move(error));
    std::unique_ptr<OrtTypeInfo, TypeInfoDeleter> type(raw_type);
    const OrtTensorTypeAndShapeInfo* tensor = nullptr;  // owned by the type info
    if (ort_take_error(api.CastTypeInfoToTensorInfo(type.get(), &tensor)).empty() && tensor) {
      size_t rank = 0;
      error = ort_take_error(api.GetDimensionsCount(tensor, &rank));
      if (!error.empty()) return make_error(std::move(error));
      shape.dims.assign(rank, -1);
      error = ort_take_error(api.GetDimensions(tensor, shape.dims.data(), rank));
      if (!error.empty()) return make_error(std::move(error));
    }
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

}  // namespace

void SessionOptionsDeleter::operator()(OrtSessionOptions* o) const {
  ort_api().ReleaseSessionOptions(o);
}

Result<OnnxSessionOptions> onnx_session_options() {
  const OrtApi& api = ort_api();
  OrtSessionOptions* raw_options = nullptr;
  std::string error = ort_take_error(api.CreateSessionOptions(&raw_options));
  if (!error.empty()) return make_error(std::move(error));
  OnnxSessionOptions options(raw_options);
  error = ort_take_error(api.SetIntraOpNumThreads(options.get(), 2));
  for (const char* key : {"session.intra_op.allow_spinning", "session.inter_op.allow_spinning"}) {
    if (error.empty()) error = ort_take_error(api.AddSessionConfigEntry(options.get(), key, "0"));
  }
  if (!error.empty()) return make_error(std::move(error));
  // Not every runtime build can select devices by policy; the model runs without it.
  (void)ort_take_error(api.SessionOptionsSetEpSelectionPolicy(
      options.get(), OrtExecutionProviderDevicePolicy_MAX_EFFICIENCY));
  return std::move(options);
}

Result<OnnxModel> OnnxModel::create(OrtEnv* env, std::span<const unsigned char> bytes) {
  const OrtApi& api = ort_api();
  auto options = onnx_session_options();
  if (!options) return make_error(options.error());

  OnnxModel model;
  OrtSession* session = nullptr;
  std::string error = ort_take_error(
      api.CreateSessionFromArray(env, bytes.data(), bytes.size(), options->get(), &session));
  if (!error.empty()) return make_error(std::move(error));
  model.session_.reset(session);

  OrtMemoryInfo* memory = nullptr;
  error = ort_take_error(api.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory));
  if (!error.empty()) return make_error(std::move(error));
  model.memory_.reset(memory);

  size_t input_count = 0, output_count = 0;
  error = ort_take_error(api.SessionGetInputCount(session, &input_count));
  if (error.empty()) error = ort_take_error(api.SessionGetOutputCount(session, &output_count));
  if (!error.empty()) return make_error(std::move(error));
  auto inputs = describe(session, input_count, api.SessionGetInputName, api.SessionGetInputTypeInfo);
  if (!inputs) return make_error(inputs.error());
  auto outputs =
      describe(session, output_count, api.SessionGetOutputName, api.SessionGetOutputTypeInfo);
  if (!outputs) return make_error(outputs.error());
  model.inputs_ = std::move(*inputs);
  model.outputs_ = std::move(*outputs);
  for (const TensorShape& s : model.outputs_) model.output_names_.push_back(s.name.c_str());
  model.last_.values.assign(model.outputs_.size(), nullptr);
  return model;
}

const TensorShape* OnnxModel::input(const std::string& name) const {
  for (const TensorShape& s : inputs_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const TensorShape* OnnxModel::output(const std::string& name) const {
  for (const TensorShape& s : outputs_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

Result<OnnxOutputs> OnnxModel::run(const std::string& input_name, std::span<float> data,
                                   std::span<const int64_t> shape) {
  if (!session_) return make_error("model not loaded");
  last_.release();
  const OrtApi& api = ort_api();
  OrtValue* input = nullptr;
  std::string error = ort_take_error(api.CreateTensorWithDataAsOrtValue(
      memory_.get(), data.data(), data.size_bytes(), shape.data(), shape.size(),
      ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &input));
  if (!error.empty()) return make_error(std::move(error));

  const char* input_names[] = {input_name.c_str()};
  error = ort_take_error(api.Run(session_.get(), nullptr, input_names, &input, 1, output_names_.data(),
                                 output_names_.size(), last_.values.data()));
  api.ReleaseValue(input);
  if (!error.empty()) return make_error(std::move(error));
  return OnnxOutputs(outputs_, last_.values);
}

}  // namespace talvor
