#include "xplane/probe.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <thread>

#include "fake_xplane.h"

namespace talvor {
namespace {

using nlohmann::json;
using test::FakeXPlane;
using test::FakeXPlaneOptions;
using namespace std::chrono_literals;

struct Probed {
  XPlaneLink link = xplane_link_new();
  std::vector<LinkStatus> posted;
  std::unique_ptr<LinkProbe> probe;

  Probed(const std::string& host, uint16_t http_port, uint16_t udp_port, uint8_t mode = 0,
         ProbeOptions o = ProbeOptions{}) {
    xplane_link_set_address(link, host, std::to_string(http_port));
    xplane_link_set_udp_port(link, std::to_string(udp_port));
    link.mode->store(mode);
    if (mode == 1) link.udp_active->store(true);
    o.answer_timeout = 600ms;
    // The log clock stands still: a pass on a loaded machine can take seconds.
    o.clock = [] { return SteadyClock::time_point{}; };
    probe = std::make_unique<LinkProbe>(link, [this](LinkStatus s) { posted.push_back(std::move(s)); }, o);
  }
};

// Log lines start with the time since the link started ("00:00:00: " on the
// test's clock); only the text after it is compared.
std::string untimed(const std::string& chunk) {
  EXPECT_EQ(chunk.rfind("00:00:0", 0), 0u) << chunk;
  return chunk.size() < 10 ? chunk : chunk.substr(10);
}

std::string last_line(const std::string& chunk) {
  auto end = chunk.size() - 1;
  auto start = chunk.rfind('\n', end - 1);
  return chunk.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

TEST(LinkProbe, AutoModeFindsTheWebApi) {
  FakeXPlane fake;
  Probed p("127.0.0.1", fake.http_port(), fake.udp_port());
  auto st = p.probe->pass();
  std::string port = std::to_string(fake.http_port());
  EXPECT_EQ(st.transport_text, "Web API at 127.0.0.1:" + port);
  EXPECT_EQ(st.version, "12.1.4");
  EXPECT_TRUE(st.reachable);
  EXPECT_TRUE(st.log_changed);
  EXPECT_EQ(st.log_chunk, "00:00:00: Web API v2 reachable at 127.0.0.1:" + port + "\n");
  EXPECT_EQ(st.aircraft_name, "Cessna 172SP");
  EXPECT_FALSE(st.xcamera_detected);
  EXPECT_EQ(p.link.api_version->get(), "v2");
  EXPECT_EQ(p.link.generation->load(), 1u);
  ASSERT_EQ(p.posted.size(), 1u);
  EXPECT_EQ(p.posted[0].transport_text, st.transport_text);

  auto second = p.probe->pass();
  EXPECT_FALSE(second.log_changed);
  EXPECT_FALSE(second.aircraft_name) << "the same name is posted once";
  EXPECT_EQ(p.link.generation->load(), 1u);
}

TEST(LinkProbe, FallsBackToIpv6Loopback) {
  FakeXPlaneOptions o;
  o.http_host = "::1";
  o.udp = false;
  FakeXPlane fake(o);
  if (!fake.start_error().empty()) GTEST_SKIP() << "cannot listen on ::1 here: " << fake.start_error();
  Probed p("127.0.0.1", fake.http_port(), 9, 2);
  auto st = p.probe->pass();
  std::string port = std::to_string(fake.http_port());
  ASSERT_TRUE(st.reachable) << st.log_chunk;
  auto host = p.link.endpoint->get().host;
  EXPECT_TRUE(host == "localhost" || host == "[::1]") << host;
  EXPECT_EQ(last_line(st.log_chunk), "00:00:00: Web API v2 reachable at " + host + ":" + port);
  EXPECT_EQ(st.transport_text, "Web API at 127.0.0.1:" + port);
}

TEST(LinkProbe, WebApiModeReportsTheFailureAndNeverTouchesUdp) {
  FakeXPlaneOptions o;
  o.http = false;
  FakeXPlane fake(o);
  Probed p("localhost", 9, fake.udp_port(), 2);
  p.link.udp_active->store(true);
  auto st = p.probe->pass();
  EXPECT_FALSE(st.reachable);
  EXPECT_EQ(st.transport_text, "");
  EXPECT_EQ(st.log_chunk.rfind("00:00:00: Web API not reachable at localhost:9 (", 0), 0u) << st.log_chunk;
  EXPECT_EQ(st.log_chunk.back(), '\n');
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(fake.udp_log().empty());
}

TEST(LinkProbe, UdpModeWithTheNetworkOff) {
  FakeXPlaneOptions o;
  o.http = false;
  FakeXPlane fake(o);
  fake.set_network_off(true);
  Probed p("127.0.0.1", 9, fake.udp_port(), 1);
  auto st = p.probe->pass();
  std::string text = "No answer over UDP from 127.0.0.1:" + std::to_string(fake.udp_port()) +
                     ". In X-Plane, Settings > Network, turn on Accept incoming connections";
  EXPECT_FALSE(st.reachable);
  EXPECT_EQ(untimed(st.log_chunk), text + "\n");
  EXPECT_TRUE(st.log_changed);
  auto again = p.probe->pass();
  EXPECT_EQ(last_line(again.log_chunk).substr(10), text);
  EXPECT_FALSE(again.log_changed) << "logged once";
}

TEST(LinkProbe, UdpModeReachesTheSimulator) {
  FakeXPlaneOptions o;
  o.http = false;
  o.reply_from_other_port = true;
  FakeXPlane fake(o);
  Probed p("127.0.0.1", 9, fake.udp_port(), 1);
  auto st = p.probe->pass();
  std::string addr = "127.0.0.1:" + std::to_string(fake.udp_port());
  ASSERT_TRUE(st.reachable) << st.log_chunk;
  EXPECT_EQ(st.transport_text, "UDP at " + addr);
  EXPECT_EQ(st.version, "12.1");
  EXPECT_EQ(st.log_chunk, "00:00:00: UDP reachable at " + addr + "\n");
  EXPECT_EQ(st.aircraft_name, "Cessna 172SP");
  EXPECT_TRUE(p.link.udp_active->load());
}

TEST(LinkProbe, AutoModeFallsToUdpAndBack) {
  FakeXPlaneOptions o;
  o.http = false;
  FakeXPlane fake(o);
  Probed p("127.0.0.1", 9, fake.udp_port(), 0);
  auto st = p.probe->pass();
  ASSERT_TRUE(st.reachable) << st.log_chunk;
  EXPECT_TRUE(p.link.udp_active->load());
  // UDP goes quiet: the UDP attempt comes first and its text starts with "; ".
  fake.set_network_off(true);
  std::this_thread::sleep_for(50ms);
  fake.clear_logs();
  st = p.probe->pass();
  EXPECT_FALSE(st.reachable);
  EXPECT_EQ(untimed(st.log_chunk),
            "; no UDP answer from 127.0.0.1:" + std::to_string(fake.udp_port()) + " either\n");
  EXPECT_FALSE(p.link.udp_active->load());
  EXPECT_EQ(p.link.generation->load(), 2u);
}

TEST(LinkProbe, AnUnknownModeTriesTheWebApiFirstAndKeepsUdpActive) {
  FakeXPlaneOptions o;
  o.http = false;
  FakeXPlane fake(o);
  Probed p("127.0.0.1", 9, fake.udp_port(), 3);
  auto st = p.probe->pass();
  ASSERT_TRUE(st.reachable) << st.log_chunk;
  EXPECT_TRUE(p.link.udp_active->load());
  // UDP goes quiet: unlike Auto there is no UDP shortcut, and udp_active stays.
  fake.set_network_off(true);
  std::this_thread::sleep_for(50ms);
  st = p.probe->pass();
  EXPECT_FALSE(st.reachable);
  std::string text = untimed(st.log_chunk);
  EXPECT_EQ(text.rfind("Web API not reachable at 127.0.0.1:9 (", 0), 0u) << text;
  std::string tail = "); no UDP answer from 127.0.0.1:" + std::to_string(fake.udp_port()) + " either\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_TRUE(p.link.udp_active->load());
}

TEST(LinkProbe, StoppingTheSimulatorBumpsTheGenerationAndLookupsAskAgain) {
  auto fake = std::make_unique<FakeXPlane>();
  Probed p("127.0.0.1", fake->http_port(), fake->udp_port(), 2);
  ASSERT_TRUE(p.probe->pass().reachable);
  auto ctx = sim_context_new(p.link);
  ASSERT_TRUE(xplane_lookup_id(*ctx, ctx->datarefs, "datarefs", "sim/time/framerate_period"));
  uint16_t port = fake->http_port();
  fake.reset();
  EXPECT_FALSE(p.probe->pass().reachable);
  EXPECT_EQ(p.link.generation->load(), 2u);
  // A new simulator on the same port: the cached id is not trusted.
  FakeXPlaneOptions o;
  o.http_port = port;
  FakeXPlane again(o);
  if (!again.start_error().empty()) GTEST_SKIP() << "port taken meanwhile: " << again.start_error();
  EXPECT_TRUE(xplane_lookup_id(*ctx, ctx->datarefs, "datarefs", "sim/time/framerate_period"));
  EXPECT_EQ(again.http_log().size(), 1u);
}

TEST(LinkProbe, ABeaconMovesTheNextProbesRrefThere) {
  FakeXPlaneOptions o;
  o.http = false;
  FakeXPlane announced(o);
  FakeXPlane configured(o);
  Probed p("127.0.0.1", 9, configured.udp_port(), 1);
  BeaconInfo b;
  b.received_at = SteadyClock::now();
  auto& a = reinterpret_cast<sockaddr_in&>(b.address);
  a.sin_family = AF_INET;
  a.sin_port = htons(announced.udp_port());
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  b.version = 110000;
  p.link.beacon->set(b);
  auto st = p.probe->pass();
  EXPECT_TRUE(st.reachable);
  EXPECT_FALSE(announced.udp_log().empty());
  EXPECT_TRUE(configured.udp_log().empty());
  // The user typed an address: beacons are ignored.
  p.link.custom_connection->store(true);
  p.probe->pass();
  EXPECT_FALSE(configured.udp_log().empty());
}

TEST(LinkProbe, VersionFromTheBeaconWhenTheDatarefIsSilent) {
  FakeXPlaneOptions o;
  o.http = false;
  FakeXPlane fake(o);
  fake.set_value("sim/version/xplane_internal_version", json());  // answers nothing
  Probed p("127.0.0.1", 9, fake.udp_port(), 1);
  BeaconInfo b;
  b.received_at = SteadyClock::now() - 60s;  // old: not a target, still a version
  auto& a = reinterpret_cast<sockaddr_in&>(b.address);
  a.sin_family = AF_INET;
  a.sin_port = htons(1);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  b.version = 115500;
  p.link.beacon->set(b);
  EXPECT_EQ(p.probe->pass().version, "11.55");
}

TEST(LinkProbe, DetectsXcameraAndLogsOutputStatus) {
  FakeXPlane fake;
  fake.add_dataref(kXcameraEnabledDataref, 1);
  Probed p("127.0.0.1", fake.http_port(), fake.udp_port(), 2);
  auto st = p.probe->pass();
  EXPECT_TRUE(st.xcamera_detected);
  EXPECT_TRUE(p.link.xcamera_detected->load());
  EXPECT_NE(st.log_chunk.find(": V-Ereduv detected: head tracking now drives its offsets\n"), std::string::npos);
  status_text_set(*p.link.output_status, "V-Ereduv: head tracking switched off");
  fake.set_value(kXcameraEnabledDataref, 0);
  st = p.probe->pass();
  EXPECT_FALSE(st.xcamera_detected);
  EXPECT_TRUE(st.log_changed);
  EXPECT_NE(st.log_chunk.find(": V-Ereduv not detected\n"), std::string::npos);
  EXPECT_NE(st.log_chunk.find(": V-Ereduv: head tracking switched off\n"), std::string::npos);
  st = p.probe->pass();
  EXPECT_FALSE(st.log_changed) << "the same output status is logged once";
}

TEST(LinkProbe, AReconnectDuringAPassSkipsTheWait) {
  auto l = xplane_link_new();
  ProbeOptions o;
  o.wait = 60s;
  LinkProbe probe(l, nullptr, o);
  xplane_link_request_reconnect(l);
  probe.wait();  // returns at once: the request was already there
  EXPECT_FALSE(l.reconnect->requested);
  std::thread waker([&] {
    std::this_thread::sleep_for(50ms);
    xplane_link_request_reconnect(l);
  });
  probe.wait();
  waker.join();
}

// The aircraft name is 250 bytes in X-Plane. The web API gives it whole; the
// UDP read takes its first 40 bytes and drops a character cut there.
TEST(LinkProbe, AnAircraftNameLongerThanFortyBytes) {
  const std::string head = "de Havilland Canada DHC-2 Beaver Mk. I ";
  ASSERT_EQ(head.size(), 39u);
  const std::string name = head + "\xC3\xA9" "cole de vol";  // é takes bytes 39 and 40
  FakeXPlane fake;
  std::string bytes = name + std::string(250 - name.size(), '\0');
  fake.set_value("sim/aircraft/view/acf_ui_name", test::fake_base64_encode(bytes));

  Probed web("127.0.0.1", fake.http_port(), fake.udp_port(), 2);
  EXPECT_EQ(web.probe->pass().aircraft_name, name);

  Probed udp("127.0.0.1", 9, fake.udp_port(), 1);
  auto st = udp.probe->pass();
  ASSERT_TRUE(st.reachable) << st.log_chunk;
  EXPECT_EQ(st.aircraft_name, "de Havilland Canada DHC-2 Beaver Mk. I");
}

}  // namespace
}  // namespace talvor
