// The simulator address and mode as the set-up writes them into the link cells.
#include <gtest/gtest.h>

#include "main/link_config.h"

namespace talvor {
namespace {

TEST(LinkConfigure, TextsTrimmedModeLowByteTransportFixedOnlyForUdpAndWebApi) {
  struct Case {
    std::int32_t mode;
    bool udp_before;
    std::uint8_t mode_cell;
    bool udp_after;
  };
  const std::vector<Case> cases = {
      {0, false, 0, false}, {0, true, 0, true},   {1, false, 1, true},  {2, true, 2, false},
      {3, true, 3, true},   {258, true, 2, false}, {-255, false, 1, true},
  };
  for (const Case& c : cases) {
    XPlaneLink link = xplane_link_new();
    link.udp_active->store(c.udp_before);
    xplane_link_configure(link, LinkSettings{" 192.168.1.20 ", "\t8087 ", "", c.mode, true});
    EXPECT_EQ(link.mode->load(), c.mode_cell) << c.mode;
    EXPECT_EQ(link.udp_active->load(), c.udp_after) << c.mode;
    const Endpoint e = xplane_endpoint_snapshot(link);
    EXPECT_EQ(e.host, "192.168.1.20");
    EXPECT_EQ(e.port, "8087");
    EXPECT_EQ(link.udp_port->get(), "") << "an empty UDP port stays empty";
    EXPECT_TRUE(link.custom_connection->load());
  }
}

}  // namespace
}  // namespace talvor
