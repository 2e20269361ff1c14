// Latency from a mapped pose handed to the output to the datagrams or the
// WebSocket frame seen by the fake simulator on loopback: median and p99.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "fake_xplane.h"
#include "output/pose_output.h"
#include "tracking/mapping.h"

namespace {

using namespace talvor;

XPlaneLink link_to(const test::FakeXPlane& fake, bool udp) {
  auto l = xplane_link_new();
  xplane_link_set_address(l, "127.0.0.1", std::to_string(fake.http_port()));
  xplane_link_set_udp_port(l, std::to_string(fake.udp_port()));
  l.api_version->set("v2");
  l.udp_active->store(udp);
  return l;
}

void report(benchmark::State& state, std::vector<double>& us, const char* what) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  double median = us[us.size() / 2];
  double p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["median_us"] = median;
  state.counters["p99_us"] = p99;
  std::printf("%s: median %.1f us, p99 %.1f us over %zu poses\n", what, median, p99, us.size());
}

void run(benchmark::State& state, bool udp) {
  test::FakeXPlane fake;
  OutputContext ctx(link_to(fake, udp), nullptr);
  MappingState mapping;
  MappingParams params;
  RelativeSample sample;
  std::vector<double> us;
  // Warm up: ids, connection, UDP link.
  output_send_pose(ctx, ViewPose{});
  fake.wait_for([&] { return udp ? fake.udp_log().size() >= 6 : fake.ws_frame_count() >= 1; });
  int i = 0;
  for (auto _ : state) {
    size_t before = udp ? fake.udp_log().size() : fake.ws_frame_count();
    sample.time += 0.016;
    sample.rotation = Quat{0, std::sin(0.01f * float(i)) * 0.1f, 0, 1};
    ++i;
    auto t0 = std::chrono::steady_clock::now();
    MappedPose m = map_pose(mapping, sample, params, false);
    ViewPose p{m.yaw, m.pitch, m.roll, m.x, m.y, m.z};
    output_send_pose(ctx, p);
    while ((udp ? fake.udp_log().size() : fake.ws_frame_count()) < before + (udp ? 6 : 1)) std::this_thread::yield();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    if (udp) fake.clear_logs();
  }
  report(state, us, udp ? "UDP DREF x6" : "WebSocket frame");
}

void BM_PoseToUdp(benchmark::State& state) { run(state, true); }
void BM_PoseToWebSocket(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_PoseToUdp)->Iterations(2000)->UseRealTime();
BENCHMARK(BM_PoseToWebSocket)->Iterations(2000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
