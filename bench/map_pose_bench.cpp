// Cost of one map_pose call on the simulated head at the tick rate, with and
// without glance and eye offsets. Reported as the median of repetitions.
#include <benchmark/benchmark.h>

#include <vector>

#include "tracking/mapping.h"
#include "tracking/simulated.h"

namespace {

using namespace talvor;

std::vector<RelativeSample> simulated_samples(int count, bool eyes) {
  std::vector<RelativeSample> samples;
  FaceSample face;
  for (int k = 0; k < count; ++k) {
    const double t = k * 0.016;
    simulated_pose(t, face);
    RelativeSample s;
    s.rotation = face.rotation;
    s.translation = face.translation;
    s.time = t;
    s.eyes_fresh = eyes ? 1 : 0;
    s.eyes.eye_look_out_left = s.eyes.eye_look_in_right = eyes ? 0.3f + 0.2f * (k % 50) / 50.0f : 0;
    samples.push_back(s);
  }
  return samples;
}

void BM_MapPose(benchmark::State& state) {
  const bool glance = state.range(0) != 0;
  const bool eyes = state.range(1) != 0;
  MappingParams params;
  params.glance_mode = 3;
  params.eye_tracking = eyes ? 1 : 0;
  const std::vector<RelativeSample> samples = simulated_samples(4096, eyes);
  MappingState mapping;
  size_t i = 0;
  double shift = 0.0;  // keeps time moving forward across passes
  for (auto _ : state) {
    RelativeSample s = samples[i];
    s.time += shift;
    MappedPose out = map_pose(mapping, s, params, glance);
    benchmark::DoNotOptimize(out);
    if (++i == samples.size()) {
      i = 0;
      shift += samples.size() * 0.016;
    }
  }
}
BENCHMARK(BM_MapPose)
    ->ArgNames({"glance", "eyes"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
