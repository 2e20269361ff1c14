#include "udp/udp_link.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <thread>

#include "fake_xplane.h"
#include "udp/udp_packets.h"

namespace talvor {
namespace {

using test::FakeXPlane;
using test::FakeXPlaneOptions;
using namespace std::chrono_literals;

UdpLinkPtr open_to(const FakeXPlane& fake, UdpLinkOptions options = {}) {
  auto link = udp_link_open("127.0.0.1", fake.udp_port(), std::move(options));
  EXPECT_TRUE(link.ok()) << (link.ok() ? "" : link.error());
  return link.ok() ? *link : nullptr;
}

size_t count_kind(const FakeXPlane& fake, const std::string& kind) {
  size_t n = 0;
  for (const auto& p : fake.udp_log()) n += p.kind == kind;
  return n;
}

TEST(UdpLink, OpensTheFirstIpv4AddressAndSetsTheReceiveTimeout) {
  auto link = udp_link_open(" localhost ", 49000);
  ASSERT_TRUE(link.ok()) << link.error();
  EXPECT_EQ((*link)->target().ss_family, AF_INET);
  EXPECT_EQ((*link)->target_text(), "127.0.0.1:49000");
  EXPECT_EQ((*link)->socket_receive_timeout(), 500ms);
}

TEST(UdpLink, OpensBracketedIpv6) {
  FakeXPlaneOptions o;
  o.udp_host = "::1";
  o.http = false;
  FakeXPlane fake(o);
  if (!fake.start_error().empty()) GTEST_SKIP() << "cannot bind ::1 here: " << fake.start_error();
  auto link = udp_link_open("  [::1] ", fake.udp_port());
  ASSERT_TRUE(link.ok()) << link.error();
  EXPECT_EQ((*link)->target_text(), "[::1]:" + std::to_string(fake.udp_port()));
  EXPECT_TRUE(udp_wait_for_answer(**link, 2s));
}

TEST(UdpLink, BadHostsGiveTheirTexts) {
  auto r = udp_link_open("no such host.invalid", 49000);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("no such host.invalid: ", 0), 0u) << r.error();
}

TEST(UdpLink, IndicesAreHandedOutOnceAndNeverReused) {
  FakeXPlane fake;
  auto link = open_to(fake);
  EXPECT_EQ(send_rref(*link, "a", 10, false), 1);
  EXPECT_EQ(send_rref(*link, "b", 10, false), 2);
  EXPECT_EQ(send_rref(*link, "a", 10, false), 1);
  ASSERT_TRUE(fake.wait_for([&] { return count_kind(fake, "RREF") == 2; }));
  EXPECT_EQ(send_rref(*link, "a", 5, true), 1);
  ASSERT_TRUE(fake.wait_for([&] { return count_kind(fake, "RREF") == 3; }));
  fake.clear_logs();
  udp_link_reset(*link);
  EXPECT_EQ(send_rref(*link, "a", 10, false), 3);
  // The reset stopped the old subscriptions (frequency 0) before the new one.
  ASSERT_TRUE(fake.wait_for([&] { return count_kind(fake, "RREF") == 3; }));
  auto log = fake.udp_log();
  std::map<std::string, std::pair<int, int>> seen;  // name -> (index, frequency) of the stop
  for (size_t i = 0; i < 2; ++i) seen[log[i].name] = {log[i].index, log[i].frequency};
  EXPECT_EQ(seen["a"], std::make_pair(1, 0));
  EXPECT_EQ(seen["b"], std::make_pair(2, 0));
  EXPECT_EQ(log[2].index, 3);
  EXPECT_EQ(log[2].frequency, 10);
}

TEST(UdpLink, ASecondReadOfTheSameDatarefSendsNothing) {
  FakeXPlane fake;
  auto link = open_to(fake);
  auto v = udp_read_dataref(*link, "sim/time/framerate_period", 2s);
  EXPECT_TRUE(v.found);
  EXPECT_FLOAT_EQ(v.value, 0.025f);
  auto again = udp_read_dataref(*link, "sim/time/framerate_period", 2s);
  EXPECT_TRUE(again.found);
  EXPECT_EQ(count_kind(fake, "RREF"), 1u);
  auto log = fake.udp_log();
  EXPECT_EQ(log[0].payload, rref_request(10, 1, "sim/time/framerate_period"));
}

TEST(UdpLink, ReadsSeveralAndWaitsOnlyForNewNames) {
  FakeXPlane fake;
  auto link = open_to(fake);
  auto v = udp_read_datarefs(*link, {"sim/graphics/view/pilots_head_psi", "no/such/dataref"}, 300ms, 10);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(v[0].found);
  EXPECT_FALSE(v[1].found);
  EXPECT_EQ(v[1].value, 0.0f);
}

TEST(UdpLink, ByteArrayReads) {
  FakeXPlane fake;
  auto link = open_to(fake);
  struct Case {
    std::vector<int> bytes;
    std::optional<std::string> text;
  } cases[] = {
      {{72, 105, 0, 65}, "Hi"},
      {{32, 65, 32}, "A"},
      {{0, 65}, std::nullopt},
      {{72, 300, 72}, "H"},
      {{32, 32}, ""},
      // The read stops at the count: a character cut there is dropped whole.
      {{72, 0xC3}, "H"},
      {{0xC3, 0xA9}, "\xC3\xA9"},
      {{72, 0xC3, 0}, "H\xEF\xBF\xBD"},  // ended inside the name: invalid, replaced
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string name = "test/bytes" + std::to_string(n++);
    fake.add_dataref(name, c.bytes);
    EXPECT_EQ(udp_read_dataref_bytes(*link, name, int(c.bytes.size())), c.text) << name;
  }
}

TEST(UdpLink, ValuesAreFreshForUnderThreeSeconds) {
  auto now = std::make_shared<std::atomic<int64_t>>(1'000'000'000);
  UdpLinkOptions o;
  o.clock = [now] { return SteadyClock::time_point(std::chrono::nanoseconds(now->load())); };
  FakeXPlane fake;
  fake.set_network_off(true);
  auto link = open_to(fake, o);
  sockaddr_storage from = link->target();
  float v = 4.0f;
  std::string d = "RREF,";
  int32_t idx = 9;
  d.append(reinterpret_cast<char*>(&idx), 4).append(reinterpret_cast<char*>(&v), 4);
  ASSERT_TRUE(udp_link_take_datagram(link->state(), link->target(), d, from, o.clock()));
  *now += 2'900'000'000;
  EXPECT_TRUE(udp_fresh_value(*link, 9).found);
  *now += 100'000'000;
  EXPECT_FALSE(udp_fresh_value(*link, 9).found);
  // A known but stale name reads as missing at once, without waiting.
  {
    std::lock_guard lock(link->state().mu);
    link->state().indices["stale"] = 9;
  }
  EXPECT_FALSE(udp_read_datarefs(*link, {"stale"}, 10s, 10)[0].found);
}

TEST(UdpLink, AnswerCheck) {
  FakeXPlane fake;
  auto link = open_to(fake);
  EXPECT_TRUE(udp_wait_for_answer(*link, 2s));
  fake.set_network_off(true);
  std::this_thread::sleep_for(50ms);  // let replies already in flight arrive
  auto t0 = SteadyClock::now();
  EXPECT_FALSE(udp_wait_for_answer(*link, 200ms));
  EXPECT_GE(SteadyClock::now() - t0, 200ms);
}

TEST(UdpLink, RepliesAreTakenOnlyFromTheTargetsIp) {
  FakeXPlaneOptions o;
  o.reply_from_other_port = true;
  FakeXPlane fake(o);
  auto link = open_to(fake);
  ASSERT_NE(fake.udp_reply_port(), fake.udp_port());
  EXPECT_TRUE(udp_wait_for_answer(*link, 2s)) << "a reply from another port of the same IP counts";

  fake.set_network_off(true);
  float v = 99.0f;
  int32_t idx = 1;
  std::string d = "RREF,";
  d.append(reinterpret_cast<char*>(&idx), 4).append(reinterpret_cast<char*>(&v), 4);
  auto err = fake.send_udp_from("127.0.0.2", "127.0.0.1", link->local_port(), d);
  if (!err.empty()) GTEST_SKIP() << "cannot send from 127.0.0.2: " << err;
  std::this_thread::sleep_for(300ms);
  auto value = udp_fresh_value(*link, 1);
  EXPECT_FALSE(value.found && value.value == 99.0f);

  sockaddr_storage other = link->target();
  reinterpret_cast<sockaddr_in&>(other).sin_addr.s_addr = htonl(0x7f000002);
  EXPECT_FALSE(udp_link_take_datagram(link->state(), link->target(), d, other, SteadyClock::now()));
}

TEST(UdpLink, SameIpComparesMappedAddressesAsIpv4) {
  sockaddr_storage a{}, b{};
  auto& a4 = reinterpret_cast<sockaddr_in&>(a);
  a4.sin_family = AF_INET;
  a4.sin_port = htons(1);
  inet_pton(AF_INET, "127.0.0.1", &a4.sin_addr);
  auto& b6 = reinterpret_cast<sockaddr_in6&>(b);
  b6.sin6_family = AF_INET6;
  b6.sin6_port = htons(2);
  inet_pton(AF_INET6, "::ffff:127.0.0.1", &b6.sin6_addr);
  EXPECT_TRUE(same_ip(a, b));
  inet_pton(AF_INET6, "::1", &b6.sin6_addr);
  EXPECT_FALSE(same_ip(a, b));
}

TEST(UdpLink, CommandsAndWritesReachTheSimulator) {
  FakeXPlane fake;
  auto link = open_to(fake);
  EXPECT_TRUE(send_cmnd(*link, "sim/operation/pause_toggle").ok());
  send_dref(*link, "sim/graphics/view/pilots_head_psi", 12.5f);
  ASSERT_TRUE(fake.wait_for([&] { return fake.udp_log().size() == 2; }));
  auto log = fake.udp_log();
  EXPECT_EQ(log[0].payload, cmnd_packet("sim/operation/pause_toggle"));
  EXPECT_EQ(log[1].payload, dref_packet(12.5f, "sim/graphics/view/pilots_head_psi"));
  EXPECT_EQ(fake.value("sim/graphics/view/pilots_head_psi"), 12.5);
}

TEST(UdpLink, ReceiverEndsAfterTheLastReferenceGoes) {
  FakeXPlane fake;
  int before = udp_receivers_running();
  auto link = open_to(fake);
  EXPECT_EQ(udp_receivers_running(), before + 1);
  send_rref(*link, "sim/time/framerate_period", 10, false);
  link.reset();
  // Generous deadline: the receiver notices within one receive time-out.
  auto until = SteadyClock::now() + 10s;
  while (udp_receivers_running() > before && SteadyClock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(udp_receivers_running(), before);
  // Closing told the simulator to stop streaming.
  ASSERT_TRUE(fake.wait_for([&] { return count_kind(fake, "RREF") == 2; }));
  EXPECT_EQ(fake.udp_log()[1].frequency, 0);
}

}  // namespace
}  // namespace talvor
