#include "xplane/pollers.h"

#include <gtest/gtest.h>

#include <thread>

#include "fake_xplane.h"

namespace talvor {
namespace {

using test::FakeXPlane;
using namespace std::chrono_literals;

SimContextPtr ctx_for(const FakeXPlane& fake, bool udp) {
  auto l = xplane_link_new();
  xplane_link_set_address(l, "127.0.0.1", std::to_string(fake.http_port()));
  xplane_link_set_udp_port(l, std::to_string(fake.udp_port()));
  l.api_version->set("v2");
  l.udp_active->store(udp);
  auto ctx = sim_context_new(l);
  // A loaded test machine can take longer than the product's 1.5 s to answer.
  ctx->request_timeout = std::chrono::seconds(10);
  return ctx;
}

TEST(Pollers, FrameRateFromPeriod) {
  struct Case {
    double period;
    std::optional<int32_t> fps;
  } cases[] = {{0.0166, 60}, {2.0, 1}, {0.025, 40}, {0, std::nullopt}, {-1, std::nullopt},
               {NAN, std::nullopt}, {1e-12, 2147483647}};
  for (auto c : cases) EXPECT_EQ(frame_rate_from_period(c.period), c.fps) << c.period;
}

TEST(Pollers, FrameRateIsPostedOnEveryPass) {
  for (bool udp : {false, true}) {
    FakeXPlane fake;
    std::mutex mu;
    std::vector<int32_t> posted;
    std::atomic<int> passes{0};
    PollerOptions o;
    o.period = 10ms;
    o.stop = [&] { return passes.load() >= 3; };
    sim_fps_poller(ctx_for(fake, udp), [&](int32_t v) {
      std::lock_guard lock(mu);
      posted.push_back(v);
      ++passes;
    }, o);
    EXPECT_EQ(posted, (std::vector<int32_t>{40, 40, 40})) << udp;
  }
}

TEST(Pollers, ExternalViewFlag) {
  FakeXPlane fake;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  int passes = 0;
  PollerOptions o;
  o.period = 1ms;
  o.stop = [&] { return passes++ >= 2; };
  fake.set_value("sim/graphics/view/view_is_external", 1);
  view_external_poller(flag, ctx_for(fake, true), o);
  EXPECT_TRUE(flag->load());
  passes = 0;
  fake.set_value("sim/graphics/view/view_is_external", true);  // a JSON boolean is no number
  view_external_poller(flag, ctx_for(fake, false), o);
  EXPECT_FALSE(flag->load());
  // With the simulator gone the flag turns false.
  flag->store(true);
  passes = 0;
  fake.stop();
  view_external_poller(flag, ctx_for(fake, false), o);
  EXPECT_FALSE(flag->load());
}

TEST(AutoPause, ARefusedToggleIsReportedOnceAndReturned) {
  FakeXPlane fake;
  fake.refuse_command("sim/operation/pause_toggle", 403, "paused by the instructor");
  std::mutex mu;
  std::vector<std::string> lines;
  AutoPauseToggler toggler(ctx_for(fake, false), [&](const std::string& l) {
    std::lock_guard lock(mu);
    lines.push_back(l);
  });
  std::atomic<int> outcome{-1};
  ASSERT_TRUE(toggler.start([&](bool ok) { outcome = ok; }));
  auto until = SteadyClock::now() + 10s;
  while (outcome.load() < 0 && SteadyClock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(outcome.load(), 0);
  std::lock_guard lock(mu);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[auto-pause] could not toggle the sim pause: paused by the instructor (403)"}));
}

TEST(AutoPause, AtMostOneToggleInFlight) {
  FakeXPlane fake;
  fake.set_http_delay(300ms);
  AutoPauseToggler toggler(ctx_for(fake, false), [](const std::string&) {});
  std::atomic<int> done{0};
  ASSERT_TRUE(toggler.start([&](bool) { ++done; }));
  EXPECT_FALSE(toggler.start([&](bool) { ++done; }));
  auto until = SteadyClock::now() + 10s;
  while (done.load() < 1 && SteadyClock::now() < until) std::this_thread::sleep_for(5ms);
  while (toggler.in_flight() && SteadyClock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(toggler.start([&](bool) { ++done; }));
  while (done.load() < 2 && SteadyClock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(done.load(), 2);
}

}  // namespace
}  // namespace talvor
