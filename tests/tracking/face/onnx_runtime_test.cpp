// The ONNX Runtime build we link: an environment, session options and a model
// loaded from bytes in memory, run once.
#include <onnxruntime_c_api.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const OrtApi* api() { return OrtGetApiBase()->GetApi(ORT_API_VERSION); }

std::string take_error(OrtStatus* status) {
  if (!status) return {};
  std::string text = api()->GetErrorMessage(status);
  api()->ReleaseStatus(status);
  return text;
}

std::vector<char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OnnxRuntime, RunsAModelLoadedFromMemory) {
  ASSERT_NE(api(), nullptr) << "runtime does not offer API version " << ORT_API_VERSION;

  OrtEnv* env = nullptr;
  ASSERT_EQ(take_error(api()->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "test", &env)), "");
  OrtSessionOptions* options = nullptr;
  ASSERT_EQ(take_error(api()->CreateSessionOptions(&options)), "");
  ASSERT_EQ(take_error(api()->SetIntraOpNumThreads(options, 2)), "");

  const std::vector<char> bytes = read_file(std::string(TALVOR_TEST_MODELS_DIR) + "/affine.onnx");
  ASSERT_FALSE(bytes.empty());
  OrtSession* session = nullptr;
  ASSERT_EQ(take_error(api()->CreateSessionFromArray(env, bytes.data(), bytes.size(), options,
                                                      &session)),
            "");

  OrtMemoryInfo* memory = nullptr;
  ASSERT_EQ(take_error(api()->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory)),
            "");
  std::array<float, 4> input{0.0f, 1.0f, -2.5f, 100.0f};
  const std::array<int64_t, 2> shape{1, 4};
  OrtValue* in_tensor = nullptr;
  ASSERT_EQ(take_error(api()->CreateTensorWithDataAsOrtValue(
                memory, input.data(), input.size() * sizeof(float), shape.data(), shape.size(),
                ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &in_tensor)),
            "");

  const char* in_names[] = {"x"};
  const char* out_names[] = {"y"};
  OrtValue* out_tensor = nullptr;
  ASSERT_EQ(take_error(api()->Run(session, nullptr, in_names, &in_tensor, 1, out_names, 1,
                                  &out_tensor)),
            "");
  float* out = nullptr;
  ASSERT_EQ(take_error(api()->GetTensorMutableData(out_tensor, reinterpret_cast<void**>(&out))), "");
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 3.0f);
  EXPECT_FLOAT_EQ(out[2], -4.0f);
  EXPECT_FLOAT_EQ(out[3], 201.0f);

  api()->ReleaseValue(out_tensor);
  api()->ReleaseValue(in_tensor);
  api()->ReleaseMemoryInfo(memory);
  api()->ReleaseSession(session);
  api()->ReleaseSessionOptions(options);
  api()->ReleaseEnv(env);
}

TEST(OnnxRuntime, ReportsBadModelBytesAsAnError) {
  OrtEnv* env = nullptr;
  ASSERT_EQ(take_error(api()->CreateEnv(ORT_LOGGING_LEVEL_FATAL, "test", &env)), "");
  OrtSessionOptions* options = nullptr;
  ASSERT_EQ(take_error(api()->CreateSessionOptions(&options)), "");
  const char junk[] = "not a model";
  OrtSession* session = nullptr;
  const std::string error =
      take_error(api()->CreateSessionFromArray(env, junk, sizeof junk, options, &session));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(session, nullptr);
  api()->ReleaseSessionOptions(options);
  api()->ReleaseEnv(env);
}

}  // namespace
