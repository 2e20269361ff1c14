#include "xplane/beacon.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "fake_xplane.h"

namespace talvor {
namespace {

using test::FakeBeacon;
using test::fake_becn_bytes;

TEST(Beacon, ParsesOnlyMasterXPlaneBeacons) {
  FakeBeacon good;
  good.port = 49000;
  good.version = 12;
  auto full = fake_becn_bytes(good);
  auto f = parse_becn(full);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->port, 49000);
  EXPECT_EQ(f->version, 12);
  EXPECT_TRUE(parse_becn(full.substr(0, 21)));
  EXPECT_FALSE(parse_becn(full.substr(0, 20)));

  struct Case {
    const char* what;
    std::function<void(FakeBeacon&)> change;
  } refused[] = {
      {"port 0", [](FakeBeacon& b) { b.port = 0; }},
      {"PlaneMaker", [](FakeBeacon& b) { b.host_id = 2; }},
      {"external visual", [](FakeBeacon& b) { b.role = 2; }},
      {"IOS", [](FakeBeacon& b) { b.role = 3; }},
      {"beacon major 2", [](FakeBeacon& b) { b.major = 2; }},
  };
  for (const auto& c : refused) {
    FakeBeacon b = good;
    c.change(b);
    EXPECT_FALSE(parse_becn(fake_becn_bytes(b))) << c.what;
  }
  std::string not_zero = full;
  not_zero[4] = ',';
  EXPECT_FALSE(parse_becn(not_zero));
  EXPECT_FALSE(parse_becn(""));
  EXPECT_FALSE(parse_becn("BECN"));
}

TEST(Beacon, InfoTakesTheSendersIpAndTheAnnouncedPort) {
  sockaddr_storage from{};
  auto& a = reinterpret_cast<sockaddr_in&>(from);
  a.sin_family = AF_INET;
  a.sin_port = htons(51234);
  inet_pton(AF_INET, "192.168.1.20", &a.sin_addr);
  auto now = SteadyClock::now();
  auto info = beacon_info_from(BecnFields{-1, 49000}, from, now);
  EXPECT_EQ(socket_address_text(info.address), "192.168.1.20:49000");
  EXPECT_EQ(info.version, 0u);
  EXPECT_EQ(info.received_at, now);
  EXPECT_EQ(beacon_info_from(BecnFields{12, 49000}, from, now).version, 12u);
}

}  // namespace
}  // namespace talvor
