#include "mapping/sim_link_access.h"

#include <gtest/gtest.h>

#include "fake_xplane.h"

namespace talvor {
namespace {

using nlohmann::json;
using test::FakeXPlane;

SimContextPtr context_for(const FakeXPlane& fake, bool udp) {
  XPlaneLink link = xplane_link_new();
  xplane_link_set_address(link, "127.0.0.1", std::to_string(fake.http_port()));
  xplane_link_set_udp_port(link, std::to_string(fake.udp_port()));
  link.api_version->set("v2");
  link.custom_connection->store(true);
  link.udp_active->store(udp);
  auto ctx = sim_context_new(link);
  // A loaded test machine can take longer than the product's 1.5 s to answer.
  ctx->request_timeout = std::chrono::seconds(10);
  return ctx;
}

TEST(SimReadDatarefValue, WebApiValueKinds) {
  FakeXPlane fake;
  ASSERT_EQ(fake.start_error(), "");
  fake.add_dataref("test/int", 7);
  fake.add_dataref("test/float", -2.5);
  fake.add_dataref("test/text", "aGVsbG8=");
  fake.add_dataref("test/array", json{4, 5, 6});
  fake.add_dataref("test/null", nullptr);
  auto ctx = context_for(fake, false);
  const std::vector<std::pair<std::string, std::optional<double>>> cases{
      {"test/int", 7.0},       {"test/float", -2.5},       {"test/text", std::nullopt},
      {"test/array", std::nullopt},  // a whole array is no single value
      {"test/array[2]", 6.0},  {"test/array[3]", std::nullopt}, {"test/null", std::nullopt},
      {"no/such/dataref", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(sim_read_dataref_value(*ctx, name), expected) << name;
}

TEST(SimReadDatarefValue, UdpValuesAndMisses) {
  FakeXPlane fake;
  ASSERT_EQ(fake.start_error(), "");
  fake.set_value("sim/graphics/view/pilots_head_psi", 42.5);
  auto ctx = context_for(fake, true);
  EXPECT_EQ(sim_read_dataref_value(*ctx, "sim/graphics/view/pilots_head_psi"), 42.5);
  fake.set_network_off(true);
  EXPECT_EQ(sim_read_dataref_value(*ctx, "sim/graphics/view/pilots_head_the"), std::nullopt);
  EXPECT_TRUE(fake.http_log().empty());
}

TEST(SimLinkAccess, JoystickButtonsAreElementsOfTheButtonArray) {
  FakeXPlane fake;
  ASSERT_EQ(fake.start_error(), "");
  json buttons = fake.value(kJoystickButtonArray);
  buttons[0] = 1;
  buttons[7] = 1;
  buttons[3199] = 1;
  fake.set_value(kJoystickButtonArray, buttons);
  for (bool udp : {false, true}) {
    fake.clear_logs();
    auto sim = sim_link_access(context_for(fake, udp));
    const auto values = sim->read_joystick_buttons({7, 8, 0, 3199, 3200, -1});
    EXPECT_EQ(values, (std::vector<std::optional<double>>{1.0, 0.0, 1.0, 1.0, std::nullopt, std::nullopt})) << udp;
    if (!udp) {
      // One look-up and one read of the whole array.
      EXPECT_EQ(fake.http_log().size(), 2u);
    } else {
      EXPECT_TRUE(fake.http_log().empty());
    }
  }
}

}  // namespace
}  // namespace talvor
