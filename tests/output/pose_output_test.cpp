#include "output/pose_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "fake_xplane.h"
#include "output/xcamera.h"
#include "trackir_block_words.h"
#include "udp/udp_packets.h"
#include "xplane/probe.h"
#include "xplane/web_api.h"

namespace talvor {
namespace {

using nlohmann::json;
using test::FakeXPlane;
using test::FakeXPlaneOptions;
using namespace std::chrono_literals;

XPlaneLink link_to(const FakeXPlane& fake) {
  auto l = xplane_link_new();
  xplane_link_set_address(l, "127.0.0.1", std::to_string(fake.http_port()));
  xplane_link_set_udp_port(l, std::to_string(fake.udp_port()));
  l.api_version->set("v2");
  return l;
}

struct ModeGuard {
  explicit ModeGuard(uint8_t m) { output_mode_mirror().store(m); }
  ~ModeGuard() { output_mode_mirror().store(0); }
};

OutputOptions fast_checks() {
  OutputOptions o;
  o.verify_wait = 250ms;  // longer than the fake's 10 Hz stream period
  return o;
}

TEST(WsMessage, GoldenBytes) {
  EXPECT_EQ(ws_dataref_message({51, 52}, {2.5f, -1.0f}, 7),
            R"({"params":{"datarefs":[{"id":51,"value":2.5},{"id":52,"value":-1.0}]},"req_id":7,"type":"dataref_set_values"})");
  EXPECT_EQ(ws_dataref_message({4294968297u}, {0.1f}, 1),
            R"({"params":{"datarefs":[{"id":4294968297,"value":0.10000000149011612}]},"req_id":1,"type":"dataref_set_values"})");
  EXPECT_EQ(ws_dataref_message({1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0}, 2)->find("\"id\":6"), std::string::npos)
      << "six ids and five values give five entries";
  EXPECT_EQ(ws_dataref_message({1}, {NAN}, 1), std::nullopt);
  EXPECT_EQ(ws_dataref_message({1}, {INFINITY}, 1), std::nullopt);
  EXPECT_EQ(ws_dataref_entry_build({1}, {NAN}).dump(), R"([{"id":1,"value":null}])");
}

TEST(PoseOutput, DirectWebOutputSendsTheSixPilotsHeadIdsInOrder) {
  FakeXPlane fake;
  OutputContext ctx(link_to(fake), nullptr);
  for (int i = 0; i < 5; ++i) output_send_pose(ctx, ViewPose{float(i), 1, 2, 3, 4, 5});
  ASSERT_TRUE(fake.wait_for([&] { return fake.ws_frames().size() == 5; })) << fake.ws_frames().size();
  std::vector<json> ids;
  for (const char* n : kPilotsHeadDatarefs) ids.push_back(*fake.dataref_id(n));
  auto frames = fake.ws_frames();
  for (size_t i = 0; i < frames.size(); ++i) {
    auto m = json::parse(frames[i]);
    EXPECT_EQ(m["type"], "dataref_set_values");
    EXPECT_EQ(m["req_id"], i + 1);
    auto entries = m["params"]["datarefs"];
    ASSERT_EQ(entries.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(entries[k]["id"], ids[k]);
    EXPECT_EQ(entries[0]["value"], double(i));
  }
  EXPECT_EQ(fake.ws_connections(), 1u);
  EXPECT_EQ(fake.value("sim/graphics/view/pilots_head_y"), json(4.0));
}

TEST(PoseOutput, NonFinitePosesAreNotSent) {
  FakeXPlane fake;
  OutputContext ctx(link_to(fake), nullptr);
  output_send_pose(ctx, ViewPose{NAN, 0, 0, 0, 0, 0});
  output_send_pose(ctx, ViewPose{1, 0, 0, 0, 0, 0});
  ASSERT_TRUE(fake.wait_for([&] { return fake.ws_frames().size() == 1; }));
  EXPECT_EQ(json::parse(fake.ws_frames()[0])["req_id"], 1);
}

TEST(PoseOutput, UdpModeSendsSixDrefsInOrder) {
  FakeXPlane fake;
  auto l = link_to(fake);
  l.udp_active->store(true);
  OutputContext ctx(l, nullptr);
  output_send_pose(ctx, ViewPose{10, -5, 1.5f, 0.1f, 0.2f, -0.3f});
  ASSERT_TRUE(fake.wait_for([&] { return fake.udp_log().size() == 6; }));
  auto log = fake.udp_log();
  float v[] = {10, -5, 1.5f, 0.1f, 0.2f, -0.3f};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(log[i].payload, dref_packet(v[i], kPilotsHeadDatarefs[i])) << i;
  EXPECT_TRUE(fake.ws_frames().empty());
}

TEST(PoseOutput, TrackirModeSendsNothingToTheSimulator) {
  FakeXPlane fake;
  fake.add_dataref(kXcameraDatarefs[0], 0);
  auto l = link_to(fake);
  l.udp_active->store(true);
  l.xcamera_detected->store(true);
  auto trackir = std::make_shared<TrackirBlockPort>(
      TrackirBlockSlot(std::make_shared<InMemorySharedMemoryOpener>()));
  OutputContext ctx(l, trackir);
  ModeGuard mode(1);
  output_send_pose(ctx, ViewPose{1, 2, 3, 4, 5, 6});
  l.udp_active->store(false);
  output_send_pose(ctx, ViewPose{1, 2, 3, 4, 5, 6});
  std::this_thread::sleep_for(100ms);
  const std::byte* block = trackir->slot().block();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(test::word_at(block, trackir_offset::kFrameCounter), 2u);
  EXPECT_FLOAT_EQ(test::value_at(block, 0), -3 / (180.0f / 16383.0f)) << "roll, in TrackIR units";
  EXPECT_TRUE(fake.udp_log().empty());
  EXPECT_TRUE(fake.ws_frames().empty());
  EXPECT_TRUE(fake.http_log().empty());
  EXPECT_FALSE(ctx.xcamera_active);
}

TEST(PoseOutput, GenerationChangeDropsTheConnectionAndLooksUpAgain) {
  FakeXPlane fake;
  OutputContext ctx(link_to(fake), nullptr);
  output_send_pose(ctx, ViewPose{});
  ASSERT_TRUE(fake.wait_for([&] { return fake.ws_frames().size() == 1; }));
  size_t lookups = fake.http_log().size();
  ctx.link.generation->fetch_add(1);
  ctx.next_connect_attempt = SteadyClock::now();
  output_send_pose(ctx, ViewPose{});
  ASSERT_TRUE(fake.wait_for([&] { return fake.ws_frames().size() == 2; }));
  EXPECT_EQ(fake.ws_connections(), 2u);
  EXPECT_GE(fake.http_log().size(), lookups + 6);
  EXPECT_EQ(json::parse(fake.ws_frames()[1])["req_id"], 2) << "numbering continues";
}

TEST(PoseOutput, AWebSocketThatCannotOpenSetsTheStatusAndWaits) {
  FakeXPlane fake;
  auto now = std::make_shared<SteadyClock::time_point>(SteadyClock::now());
  OutputOptions o;
  o.clock = [now] { return *now; };
  auto l = link_to(fake);
  l.api_version->set("v2/nowhere");  // the WebSocket path answers 404; lookups still work on v2
  OutputContext ctx(l, nullptr, o);
  ctx.pilots_head_ids = std::array<uint64_t, 6>{1, 2, 3, 4, 5, 6};
  output_send_pose(ctx, ViewPose{});
  auto status = l.output_status->get();
  EXPECT_EQ(status.rfind("Could not open the sim's WebSocket (", 0), 0u) << status;
  EXPECT_NE(status.find("); nothing can be sent"), std::string::npos);
  l.output_status->set("");
  *now += 1999ms;
  output_send_pose(ctx, ViewPose{});
  EXPECT_EQ(l.output_status->get(), "") << "no new attempt within 2 s";
  *now += 1ms;
  output_send_pose(ctx, ViewPose{});
  EXPECT_NE(l.output_status->get(), "");
}

TEST(PoseOutput, ReadsThePilotsHead) {
  FakeXPlane fake;
  float v[] = {10, 1, 2, 0.1f, 0.5f, -0.2f};
  for (size_t i = 0; i < 6; ++i) fake.set_value(kPilotsHeadDatarefs[i], v[i]);
  OutputContext web(link_to(fake), nullptr);
  auto p = read_pilots_head(web);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->heading, 10.0f);
  EXPECT_EQ(p->y, 0.5f);

  auto l = link_to(fake);
  l.udp_active->store(true);
  OutputContext udp(l, nullptr);
  auto q = read_pilots_head(udp);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->z, -0.2f);

  // A value reply without "data" gives no view, even when it is a number.
  fake.set_http_error("/api/v2/datarefs/" + std::to_string(*fake.dataref_id(kPilotsHeadDatarefs[2])) + "/value",
                      200, "2");
  EXPECT_FALSE(read_pilots_head(web));
  fake.clear_http_errors();
  EXPECT_TRUE(read_pilots_head(web));

  FakeXPlane five;
  five.set_value(kPilotsHeadDatarefs[5], json());  // never answers
  auto l5 = link_to(five);
  l5.udp_active->store(true);
  OutputContext ctx5(l5, nullptr);
  EXPECT_FALSE(read_pilots_head(ctx5));
}

TEST(Xcamera, WebApiSwitchOnWireOrderAndText) {
  FakeXPlane fake;
  for (const char* n : kXcameraDatarefs) fake.add_dataref(n, 0.0);
  auto l = link_to(fake);
  l.xcamera_detected->store(true);
  OutputContext ctx(l, nullptr, fast_checks());
  output_send_pose(ctx, ViewPose{5, 0, 0, 0, 0, 0});
  EXPECT_TRUE(ctx.xcamera_active);
  EXPECT_EQ(l.output_status->get(), "V-Ereduv: head tracking datarefs found, sending offsets");
  ASSERT_TRUE(fake.wait_for([&] { return l.output_status->get() == "V-Ereduv: head tracking is on (headtracking_present = 1)"; }))
      << l.output_status->get();
  auto frames = fake.ws_frames();
  ASSERT_EQ(frames.size(), 3u);
  auto zero = json::parse(frames[0])["params"]["datarefs"];
  ASSERT_EQ(zero.size(), 6u);
  EXPECT_EQ(zero[0]["id"], *fake.dataref_id(kXcameraDatarefs[1]));
  for (auto& e : zero) EXPECT_EQ(e["value"], 0.0);
  auto present = json::parse(frames[1])["params"]["datarefs"];
  ASSERT_EQ(present.size(), 1u);
  EXPECT_EQ(present[0]["id"], *fake.dataref_id(kXcameraDatarefs[0]));
  EXPECT_EQ(present[0]["value"], 1.0);
  EXPECT_EQ(json::parse(frames[2])["params"]["datarefs"][0]["value"], 5.0);
  // After the frames: PATCH, then GET of the same value.
  std::string value_path = "/datarefs/" + std::to_string(*fake.dataref_id(kXcameraDatarefs[0])) + "/value";
  std::vector<std::string> tail;
  for (const auto& r : fake.http_log())
    if (r.target.find(value_path) != std::string::npos) tail.push_back(r.method);
  EXPECT_EQ(tail, (std::vector<std::string>{"PATCH", "GET"}));
}

TEST(Xcamera, TurnedBackGivesTheMismatchText) {
  FakeXPlane fake;
  for (const char* n : kXcameraDatarefs) fake.add_dataref(n, 0.0);
  fake.set_turn_back(kXcameraDatarefs[0], true);
  auto l = link_to(fake);
  l.xcamera_detected->store(true);
  OutputContext ctx(l, nullptr, fast_checks());
  output_send_pose(ctx, ViewPose{});
  const std::string text =
      "V-Ereduv set headtracking_present to 1 but it reads 0: V-Ereduv turned it back. Turn on Enable TrackIR for "
      "the camera you fly with";
  EXPECT_TRUE(fake.wait_for([&] { return l.output_status->get() == text; })) << l.output_status->get();
}

TEST(Xcamera, UdpSwitchOnAndOff) {
  FakeXPlane fake;
  for (const char* n : kXcameraDatarefs) fake.add_dataref(n, 0.0);
  auto l = link_to(fake);
  l.udp_active->store(true);
  l.xcamera_detected->store(true);
  OutputContext ctx(l, nullptr, fast_checks());
  output_send_pose(ctx, ViewPose{1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(fake.wait_for(
      [&] { return l.output_status->get() == "V-Ereduv: head tracking is on (headtracking_present = 1, over UDP)"; }))
      << l.output_status->get();
  std::vector<std::string> drefs;
  for (const auto& p : fake.udp_log())
    if (p.kind == "DREF") drefs.push_back(p.name + "=" + f32_short_text(p.value));
  ASSERT_GE(drefs.size(), 13u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(drefs[i], std::string(kXcameraDatarefs[i + 1]) + "=0");
  EXPECT_EQ(drefs[6], std::string(kXcameraDatarefs[0]) + "=1");
  EXPECT_EQ(drefs[7], std::string(kXcameraDatarefs[1]) + "=1");
  EXPECT_EQ(drefs[12], std::string(kXcameraDatarefs[6]) + "=6");

  // V-Ereduv goes away: switched off first, then the pilot's head.
  l.xcamera_detected->store(false);
  fake.clear_logs();
  output_send_pose(ctx, ViewPose{7, 0, 0, 0, 0, 0});
  EXPECT_FALSE(ctx.xcamera_active);
  ASSERT_TRUE(fake.wait_for([&] { return fake.udp_log().size() >= 7; }));
  auto log = fake.udp_log();
  EXPECT_EQ(log[0].name, kXcameraDatarefs[0]);
  EXPECT_EQ(log[0].value, 0.0f);
  EXPECT_EQ(log[1].name, kPilotsHeadDatarefs[0]);
  EXPECT_TRUE(fake.wait_for([&] { return l.output_status->get() == "V-Ereduv: head tracking switched off"; }))
      << l.output_status->get();
}

TEST(Xcamera, NotListedRepeatsTheLookupAndSendsNothing) {
  FakeXPlane fake;
  auto l = link_to(fake);
  l.xcamera_detected->store(true);
  OutputContext ctx(l, nullptr, fast_checks());
  output_send_pose(ctx, ViewPose{});
  output_send_pose(ctx, ViewPose{});
  EXPECT_EQ(l.output_status->get(),
            "V-Ereduv: the sim does not list V-Ereduv's head tracking datarefs, so nothing can be sent. Is V-Ereduv's "
            "integration loaded?");
  size_t lookups = 0;
  for (const auto& r : fake.http_log()) lookups += r.target.find(kXcameraDatarefs[0]) != std::string::npos;
  EXPECT_GE(lookups, 3u);  // switch-on and both poses asked again
  EXPECT_TRUE(fake.ws_frames().empty());
}

TEST(Xcamera, CheckTexts) {
  EXPECT_EQ(xcamera_check_text(0.6f, 1.0f, true, false),
            "V-Ereduv: head tracking is on (headtracking_present = 1, over UDP)");
  EXPECT_EQ(xcamera_check_text(std::nullopt, 1.0f, true, true), "V-Ereduv: could not read headtracking_present back");
  EXPECT_EQ(xcamera_check_text(NAN, 0.0f, false, true).rfind("V-Ereduv set headtracking_present to 0 but it reads ", 0),
            0u);
  EXPECT_EQ(xcamera_check_text(0.2f, 0.0f, false, true), "V-Ereduv: head tracking switched off");
  EXPECT_EQ(f32_short_text(0.1f), "0.1");
  EXPECT_EQ(f32_short_text(1.0f), "1");
}

TEST(Xcamera, APatchRefusedGivesTheCouldNotSetText) {
  FakeXPlane fake;
  for (const char* n : kXcameraDatarefs) fake.add_dataref(n, 0.0);
  std::string path = "/api/v2/datarefs/" + std::to_string(*fake.dataref_id(kXcameraDatarefs[0])) + "/value";
  auto l = link_to(fake);
  XcameraCheckOptions o{20ms, 600ms, 1500ms};
  fake.set_http_error(path, 500, "");
  xcamera_set_present_webapi_thread(xplane_api_base_url(l), l, *fake.dataref_id(kXcameraDatarefs[0]), 1.0f, true, o);
  EXPECT_EQ(l.output_status->get(), "V-Ereduv: could not set headtracking_present (HTTP status 500)");
  size_t gets = 0;
  for (const auto& r : fake.http_log()) gets += r.method == "GET";
  EXPECT_EQ(gets, 0u);
}

// How often the id of `name` was looked up.
size_t lookups_of(const FakeXPlane& fake, const std::string& name) {
  size_t n = 0;
  for (const auto& r : fake.http_log()) n += r.target.find("filter[name]=" + name + "&") != std::string::npos;
  return n;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(PoseOutput, ARefusedPoseWritesOneLogLineAndLooksTheIdsUpAgain) {
  FakeXPlane fake;
  for (const char* n : kPilotsHeadDatarefs) fake.set_writable(n, false);
  auto l = link_to(fake);
  LinkProbe probe(l, [](LinkStatus) {});
  probe.pass();  // the first pass moves the generation on; the output starts after it
  OutputContext ctx(l, nullptr);
  output_send_pose(ctx, ViewPose{1, 0, 0, 0, 0, 0});
  ASSERT_TRUE(fake.wait_for([&] { return ctx.websocket && ctx.websocket->refusals() == 1; }));
  EXPECT_EQ(lookups_of(fake, kPilotsHeadDatarefs[0]), 1u);
  for (int i = 2; i <= 6; ++i) output_send_pose(ctx, ViewPose{float(i), 0, 0, 0, 0, 0});
  ASSERT_TRUE(fake.wait_for([&] { return ctx.websocket->replies_read() == 6; })) << ctx.websocket->replies_read();
  EXPECT_EQ(ctx.websocket->refusals(), 6u);
  EXPECT_EQ(fake.ws_frame_count(), 6u) << "poses still go out";
  EXPECT_EQ(fake.ws_connections(), 1u);
  EXPECT_EQ(lookups_of(fake, kPilotsHeadDatarefs[0]), 2u) << "the cache is dropped once per connection";
  EXPECT_EQ(fake.value(kPilotsHeadDatarefs[0]), 0.0);

  std::string message = json::parse(fake.ws_replies()[0])["error_message"];
  EXPECT_NE(message.find(kPilotsHeadDatarefs[0]), std::string::npos) << message;
  std::string line = "The sim refused the values sent over its WebSocket (" + message + ")";
  EXPECT_EQ(l.output_status->get(), line);
  auto logged = probe.pass();
  EXPECT_TRUE(logged.log_changed);
  EXPECT_EQ(count_of(logged.log_chunk, ": " + line + "\n"), 1u) << logged.log_chunk;

  for (int i = 0; i < 5; ++i) output_send_pose(ctx, ViewPose{float(i), 0, 0, 0, 0, 0});
  ASSERT_TRUE(fake.wait_for([&] { return ctx.websocket->replies_read() == 11; }));
  auto later = probe.pass();
  EXPECT_FALSE(later.log_changed) << later.log_chunk;
  EXPECT_EQ(count_of(later.log_chunk, line), 0u);
  EXPECT_EQ(lookups_of(fake, kPilotsHeadDatarefs[0]), 2u);
}

TEST(Xcamera, ARefusedOffsetKeepsItsLineThroughTheLookupThatFollows) {
  FakeXPlane fake;
  for (const char* n : kXcameraDatarefs) fake.add_dataref(n, 0.0);
  auto l = link_to(fake);
  l.xcamera_detected->store(true);
  OutputContext ctx(l, nullptr, fast_checks());
  output_send_pose(ctx, ViewPose{});
  const std::string on = "V-Ereduv: head tracking is on (headtracking_present = 1)";
  ASSERT_TRUE(fake.wait_for([&] { return l.output_status->get() == on; })) << l.output_status->get();
  for (size_t i = 1; i < kXcameraDatarefs.size(); ++i) fake.set_writable(kXcameraDatarefs[i], false);
  output_send_pose(ctx, ViewPose{1, 0, 0, 0, 0, 0});
  ASSERT_TRUE(fake.wait_for([&] { return ctx.websocket->refusals() == 1; }));
  size_t before = lookups_of(fake, kXcameraDatarefs[1]);
  output_send_pose(ctx, ViewPose{2, 0, 0, 0, 0, 0});
  output_send_pose(ctx, ViewPose{3, 0, 0, 0, 0, 0});
  EXPECT_EQ(lookups_of(fake, kXcameraDatarefs[1]), before + 1) << "looked up again";
  EXPECT_EQ(l.output_status->get().rfind("The sim refused the values sent over its WebSocket (", 0), 0u)
      << l.output_status->get();
}

TEST(PoseOutput, ManyUnpacedMessagesAllArriveOnOneConnection) {
  FakeXPlaneOptions fo;
  fo.small_ws_buffers = true;
  FakeXPlane fake(fo);
  OutputContext ctx(link_to(fake), nullptr);
  const int n = 36000;
  auto longest = SteadyClock::duration::zero();
  for (int i = 0; i < n; ++i) {
    auto t0 = SteadyClock::now();
    output_send_pose(ctx, ViewPose{float(i % 360), 0, 0, 0, 0.5f, 0});
    if (i > 0) longest = std::max(longest, SteadyClock::now() - t0);
  }
  ASSERT_TRUE(fake.wait_for([&] { return fake.ws_frame_count() == size_t(n); }, 120s)) << fake.ws_frame_count() << " written " << ctx.websocket->frames_written() << " replies "
      << ctx.websocket->replies_read() << " failed " << ctx.websocket->failed();
  EXPECT_EQ(fake.ws_connections(), 1u);
  ASSERT_TRUE(ctx.websocket);
  EXPECT_FALSE(ctx.websocket->failed());
  EXPECT_TRUE(fake.wait_for([&] { return ctx.websocket->replies_read() == uint64_t(n); }, 60s));
  std::printf("longest send call after the first: %.3f ms\n",
              std::chrono::duration<double, std::milli>(longest).count());
}

}  // namespace
}  // namespace talvor
