// The fixed cost of one ONNX Runtime Run call on a trivial model, the floor
// under every face-model figure.
#include <benchmark/benchmark.h>
#include <onnxruntime_c_api.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const OrtApi* api() { return OrtGetApiBase()->GetApi(ORT_API_VERSION); }

void check(OrtStatus* status) {
  if (!status) return;
  std::fprintf(stderr, "onnxruntime: %s\n", api()->GetErrorMessage(status));
  std::exit(1);
}

void BM_OrtRunTrivialModel(benchmark::State& state) {
  std::ifstream in(std::string(TALVOR_TEST_MODELS_DIR) + "/affine.onnx", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  OrtEnv* env = nullptr;
  check(api()->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "bench", &env));
  OrtSessionOptions* options = nullptr;
  check(api()->CreateSessionOptions(&options));
  check(api()->SetIntraOpNumThreads(options, 2));
  OrtSession* session = nullptr;
  check(api()->CreateSessionFromArray(env, bytes.data(), bytes.size(), options, &session));
  OrtMemoryInfo* memory = nullptr;
  check(api()->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory));
  std::array<float, 4> input{1, 2, 3, 4};
  const std::array<int64_t, 2> shape{1, 4};
  OrtValue* in_tensor = nullptr;
  check(api()->CreateTensorWithDataAsOrtValue(memory, input.data(), sizeof input, shape.data(), 2,
                                              ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &in_tensor));
  const char* in_names[] = {"x"};
  const char* out_names[] = {"y"};
  for (auto _ : state) {
    OrtValue* out = nullptr;
    check(api()->Run(session, nullptr, in_names, &in_tensor, 1, out_names, 1, &out));
    api()->ReleaseValue(out);
  }
  api()->ReleaseValue(in_tensor);
  api()->ReleaseMemoryInfo(memory);
  api()->ReleaseSession(session);
  api()->ReleaseSessionOptions(options);
  api()->ReleaseEnv(env);
}
BENCHMARK(BM_OrtRunTrivialModel);

}  // namespace

BENCHMARK_MAIN();
