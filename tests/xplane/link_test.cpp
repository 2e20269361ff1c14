#include "xplane/link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "fake_xplane.h"

namespace talvor {
namespace {

using namespace std::chrono_literals;

TEST(XPlaneLink, Defaults) {
  auto l = xplane_link_new();
  EXPECT_EQ(l.endpoint->get().host, "127.0.0.1");
  EXPECT_EQ(l.endpoint->get().port, "8086");
  EXPECT_EQ(l.api_version->get(), "v1");
  EXPECT_EQ(l.udp_port->get(), "49000");
  EXPECT_EQ(l.generation->load(), 0u);
  EXPECT_FALSE(l.udp_active->load());
  EXPECT_FALSE(l.beacon->get().has_value());
  auto copy = l;
  copy.generation->fetch_add(1);
  EXPECT_EQ(l.generation->load(), 1u) << "copies share the cells";
}

TEST(XPlaneLink, SettersTrim) {
  auto l = xplane_link_new();
  xplane_link_set_address(l, "  192.168.1.20 ", "\t8086 ");
  EXPECT_EQ(l.endpoint->get().host, "192.168.1.20");
  EXPECT_EQ(l.endpoint->get().port, "8086");
  xplane_link_set_udp_port(l, "  ");
  EXPECT_EQ(l.udp_port->get(), "");
}

TEST(XPlaneLink, VersionText) {
  struct Case {
    float in;
    const char* out;
  } cases[] = {{120400, "12.4"}, {121400, "12.14"}, {-5, "0.0"}, {NAN, "0.0"}, {120104.9f, "12.1"},
               {1e12f, "429496.72"}};
  for (auto c : cases) EXPECT_EQ(xplane_version_text(c.in), c.out) << c.in;
}

TEST(XPlaneLink, UdpPortText) {
  struct Case {
    const char* in;
    uint16_t out;
  } cases[] = {{"49001", 49001}, {"+49001", 49001}, {"65536", 49000}, {"abc", 49000},
               {"", 49000},      {"-1", 49000},     {"+", 49000},     {"0", 0}};
  for (auto c : cases) EXPECT_EQ(udp_port_from_text(c.in), c.out) << c.in;
}

TEST(XPlaneLink, StatusTextReplacesOnlyOnChange) {
  LockedCell<std::string> cell;
  status_text_set(cell, "a");
  EXPECT_EQ(cell.get(), "a");
  status_text_set(cell, "b");
  EXPECT_EQ(cell.get(), "b");
}

BeaconInfo beacon_at(SteadyClock::time_point t, uint16_t port) {
  BeaconInfo b;
  b.received_at = t;
  auto& a = reinterpret_cast<sockaddr_in&>(b.address);
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  b.version = 120104;
  return b;
}

TEST(XPlaneLink, UdpTargetPrefersAFreshBeacon) {
  auto l = xplane_link_new();
  xplane_link_set_udp_port(l, "49123");
  auto t0 = SteadyClock::now();
  l.beacon->set(beacon_at(t0, 49555));
  struct Case {
    std::chrono::milliseconds age;
    bool custom;
    uint16_t port;
  } cases[] = {{9900ms, false, 49555}, {10000ms, false, 49123}, {0ms, true, 49123}};
  for (auto c : cases) {
    l.custom_connection->store(c.custom);
    auto udp = xplane_udp_link(l, t0 + c.age);
    ASSERT_TRUE(udp);
    EXPECT_EQ(address_port(udp->target()), c.port) << c.age.count();
  }
}

TEST(XPlaneLink, UdpTargetIsReusedWhileItStaysTheSame) {
  auto l = xplane_link_new();
  auto a = xplane_udp_link(l);
  auto b = xplane_udp_link(l);
  EXPECT_EQ(a, b);
  xplane_link_set_udp_port(l, "49124");
  auto c = xplane_udp_link(l);
  EXPECT_NE(a, c);
  xplane_link_set_address(l, "no such host.invalid", "8086");
  EXPECT_FALSE(xplane_udp_link(l));
  EXPECT_EQ(l.udp_cache->get()->link, c) << "a failed open leaves the cache";
}

}  // namespace
}  // namespace talvor
