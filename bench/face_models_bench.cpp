// Per-frame cost of the face pipeline on the real face photo letterboxed into
// a 640×480 frame, step by step, beside the raw ONNX Runtime Run time of each
// model alone (with the pipeline's session options: two intra-op threads that
// do not spin).
#include <benchmark/benchmark.h>
#include <onnxruntime_c_api.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "face_fixture.h"
#include "face_model_data.h"
#include "tracking/face/face_crop_paths.h"
#include "tracking/face/face_models.h"

namespace {

using namespace talvor;

constexpr int kWidth = 640, kHeight = 480;

const test::RgbImage& frame() {
  static const test::RgbImage image = [] {
    const auto photo = test::decode_jpeg_file(TALVOR_FACE_FIXTURE);
    if (!photo) {
      std::fprintf(stderr, "cannot read %s\n", TALVOR_FACE_FIXTURE);
      std::exit(1);
    }
    return test::letterbox(*photo, kWidth, kHeight);
  }();
  return image;
}

FaceModels load() {
  auto models = face_models_load();
  if (!models) {
    std::fprintf(stderr, "face models: %s\n", models.error().c_str());
    std::exit(1);
  }
  return std::move(*models);
}

// Models that have found the face in the frame, so the region is tracked.
FaceModels tracking() {
  FaceModels m = load();
  if (!run_face_models(m, frame().rgb, kWidth, kHeight).landmarks || !m.region_tracked) {
    std::fprintf(stderr, "no face in the frame\n");
    std::exit(1);
  }
  return m;
}

void BM_WholeFrameTracked(benchmark::State& state) {
  FaceModels m = tracking();
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_face_models(m, frame().rgb, kWidth, kHeight));
  }
}
BENCHMARK(BM_WholeFrameTracked)->Unit(benchmark::kMillisecond);

void BM_WholeFrameWithDetector(benchmark::State& state) {
  FaceModels m = load();
  for (auto _ : state) {
    m.region_tracked = false;
    benchmark::DoNotOptimize(run_face_models(m, frame().rgb, kWidth, kHeight));
  }
}
BENCHMARK(BM_WholeFrameWithDetector)->Unit(benchmark::kMillisecond);

void BM_DetectorStep(benchmark::State& state) {
  FaceModels m = load();
  std::vector<float> input(kDetectorSize * kDetectorSize * 3);
  const int64_t shape[] = {1, kDetectorSize, kDetectorSize, 3};
  for (auto _ : state) {
    detector_input(frame().rgb, kWidth, kHeight, input);
    const auto out = m.detector_model.run("input", input, shape);
    benchmark::DoNotOptimize(decode_detection(*out->floats("regressors"),
                                              *out->floats("classificators"), m.anchors, kWidth,
                                              kHeight));
  }
}
BENCHMARK(BM_DetectorStep)->Unit(benchmark::kMillisecond);

void BM_LandmarkStep(benchmark::State& state) {
  FaceModels m = tracking();
  const int n = m.landmark_crop;
  std::vector<float> input(static_cast<size_t>(n) * n * 3);
  const int64_t shape[] = {1, n, n, 3};
  for (auto _ : state) {
    face_crop_to_tensor(frame().rgb, kWidth, kHeight, m.region, n, input);
    const auto out = m.landmark_model.run("input_12", input, shape);
    const auto landmarks = decode_landmarks(*out->floats("Identity"), m.landmark_points, n, m.region);
    benchmark::DoNotOptimize(region_from_landmarks(landmarks));
  }
}
BENCHMARK(BM_LandmarkStep)->Unit(benchmark::kMillisecond);

void BM_Crop(benchmark::State& state) {
  FaceModels m = tracking();
  const int n = m.landmark_crop;
  std::vector<float> input(static_cast<size_t>(n) * n * 3);
  for (auto _ : state) {
    face_crop_to_tensor(frame().rgb, kWidth, kHeight, m.region, n, input);
    benchmark::DoNotOptimize(input.data());
  }
}
BENCHMARK(BM_Crop)->Unit(benchmark::kMicrosecond);

// The crop by each instruction-set path (0 one sample at a time, 1 SSE2,
// 2 AVX2), with the frame in the cache (cold 0) or pushed out of it before
// each run by 32 MB written elsewhere (cold 1), as the models' own work
// between two frames' crops partly does.
void BM_CropPath(benchmark::State& state) {
  const auto path = static_cast<detail::CropPath>(state.range(0));
  if (!detail::crop_path_available(path)) {
    state.SkipWithError("this machine cannot take the path");
    return;
  }
  FaceModels m = tracking();
  const int n = m.landmark_crop;
  std::vector<float> input(static_cast<size_t>(n) * n * 3);
  std::vector<uint8_t> other(state.range(1) ? 32u << 20 : 0);
  for (auto _ : state) {
    if (!other.empty()) {
      state.PauseTiming();
      for (size_t i = 0; i < other.size(); i += 64) other[i] += 1;
      benchmark::ClobberMemory();
      state.ResumeTiming();
    }
    detail::face_crop_to_tensor(path, frame().rgb, kWidth, kHeight, m.region, n, input);
    benchmark::DoNotOptimize(input.data());
  }
}
BENCHMARK(BM_CropPath)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"path", "cold"})->Unit(benchmark::kMicrosecond);

void BM_PoseFit(benchmark::State& state) {
  FaceModels m = tracking();
  const FaceResult r = run_face_models(m, frame().rgb, kWidth, kHeight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        fit_pose(*r.landmarks, m.canonical_face, m.landmark_weights, kWidth, kHeight));
  }
}
BENCHMARK(BM_PoseFit)->Unit(benchmark::kMicrosecond);

// --- the runtime alone: one session, one prepared input tensor, Run ---

void check(OrtStatus* status) {
  if (!status) return;
  std::fprintf(stderr, "onnxruntime: %s\n", ort_api().GetErrorMessage(status));
  std::exit(1);
}

void raw_run(benchmark::State& state, std::span<const unsigned char> bytes, const char* input_name,
             std::vector<int64_t> shape, std::vector<float> data) {
  const OrtApi& api = ort_api();
  OrtEnv* env = *process_onnx_environment().get();
  auto options = onnx_session_options();  // the pipeline's own
  if (!options) {
    std::fprintf(stderr, "session options: %s\n", options.error().c_str());
    std::exit(1);
  }
  OrtSession* session = nullptr;
  check(api.CreateSessionFromArray(env, bytes.data(), bytes.size(), options->get(), &session));
  size_t output_count = 0;
  check(api.SessionGetOutputCount(session, &output_count));
  OrtAllocator* allocator = nullptr;
  check(api.GetAllocatorWithDefaultOptions(&allocator));
  std::vector<char*> names(output_count);
  for (size_t i = 0; i < output_count; ++i) {
    check(api.SessionGetOutputName(session, i, allocator, &names[i]));
  }
  size_t count = 1;
  for (int64_t d : shape) count *= static_cast<size_t>(d);
  data.resize(count, 0.0f);
  OrtMemoryInfo* memory = nullptr;
  check(api.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory));
  OrtValue* input = nullptr;
  check(api.CreateTensorWithDataAsOrtValue(memory, data.data(), count * sizeof(float),
                                           shape.data(), shape.size(),
                                           ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &input));
  std::vector<OrtValue*> outputs(output_count);
  for (auto _ : state) {
    std::fill(outputs.begin(), outputs.end(), nullptr);
    check(api.Run(session, nullptr, &input_name, &input, 1, names.data(), output_count,
                  outputs.data()));
    for (OrtValue* v : outputs) api.ReleaseValue(v);
  }
  api.ReleaseValue(input);
  api.ReleaseMemoryInfo(memory);
  for (char* name : names) check(api.AllocatorFree(allocator, name));
  api.ReleaseSession(session);
}

// The inputs are the pipeline's own for the frame, so the runs see real data.
void BM_RawDetectorRun(benchmark::State& state) {
  std::vector<float> input(kDetectorSize * kDetectorSize * 3);
  detector_input(frame().rgb, kWidth, kHeight, input);
  raw_run(state, models::detector_onnx(), "input", {1, kDetectorSize, kDetectorSize, 3}, input);
}
BENCHMARK(BM_RawDetectorRun)->Unit(benchmark::kMillisecond);

void BM_RawLandmarkRun(benchmark::State& state) {
  const FaceModels m = tracking();
  const int n = m.landmark_crop;
  raw_run(state, models::landmark_onnx(), "input_12", {1, n, n, 3},
          face_crop_to_tensor(frame().rgb, kWidth, kHeight, m.region, n));
}
BENCHMARK(BM_RawLandmarkRun)->Unit(benchmark::kMillisecond);

void BM_RawBlendshapeRun(benchmark::State& state) {
  if (models::blendshape_onnx().empty()) {
    state.SkipWithError("this build carries no blendshape model");
    return;
  }
  raw_run(state, models::blendshape_onnx(), "serving_default_input_points:0", {1, 146, 2},
          std::vector<float>(146 * 2, 100.0f));
}
BENCHMARK(BM_RawBlendshapeRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
