// The fake simulator itself: what other tests rely on.
#include "fake_xplane.h"

#include <gtest/gtest.h>

#include <thread>

#include "udp/udp_link.h"
#include "udp/udp_packets.h"
#include "xplane/http_client.h"

namespace talvor {
namespace {

using nlohmann::json;
using test::FakeXPlane;
using namespace std::chrono_literals;

TEST(FakeXPlane, WebApiShapes) {
  FakeXPlane fake;
  ASSERT_EQ(fake.start_error(), "");
  HttpClient client(1500ms);
  std::string base = "http://127.0.0.1:" + std::to_string(fake.http_port());
  struct Case {
    std::string method, path, body;
    long status;
    std::string body_starts;
  } cases[] = {
      {"GET", "/api/capabilities", "", 200, R"({"api":)"},
      {"GET", "/api/v2/datarefs?filter[name]=no/such&fields=id,name", "", 404, R"({"error_code":"invalid_dataref_name")"},
      {"GET", "/nowhere", "", 404, "<html>"},
      {"GET", "/api/v2/datarefs/1/value", "", 404, "{"},
  };
  for (const auto& c : cases) {
    auto r = client.get(base + c.path);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->body.rfind(c.body_starts, 0), 0u) << r->body;
  }
  auto id = *fake.dataref_id("sim/joystick/joystick_button_values");
  EXPECT_GT(id, uint64_t{1} << 32);
  auto v = client.get(base + "/api/v2/datarefs/" + std::to_string(id) + "/value");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(json::parse(v->body)["data"].size(), 3200u);
  EXPECT_FALSE(fake.dataref_id("sim/joystick/joystick_button_0"));
}

TEST(FakeXPlane, RefusesAPatchWithoutJsonContentType) {
  FakeXPlane fake;
  auto id = *fake.dataref_id("sim/graphics/view/pilots_head_x");
  // curl's default body type is a form; only a JSON body is taken.
  std::string url = "http://127.0.0.1:" + std::to_string(fake.http_port()) + "/api/v2/datarefs/" +
                    std::to_string(id) + "/value";
  auto r = HttpClient(1500ms).patch(url, R"({"data":2})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(fake.value("sim/graphics/view/pilots_head_x"), json(2));
  EXPECT_EQ(fake.http_log().back().content_type, "application/json");
}

TEST(FakeXPlane, StreamsRrefUntilFrequencyZero) {
  FakeXPlane fake;
  auto link = udp_link_open("127.0.0.1", fake.udp_port());
  ASSERT_TRUE(link.ok());
  fake.set_value("sim/joystick/joystick_button_values", json(std::vector<int>{0, 0, 0, 1}));
  auto v = udp_read_datarefs(**link, {"sim/joystick/joystick_button_values[3]"}, 2s, 20);
  int32_t index = send_rref(**link, "sim/joystick/joystick_button_values[3]", 20, false);
  EXPECT_TRUE(v[0].found);
  EXPECT_EQ(v[0].value, 1.0f);
  (*link)->send(rref_request(0, index, "sim/joystick/joystick_button_values[3]"));
  std::this_thread::sleep_for(200ms);
  {
    std::lock_guard lock((*link)->state().mu);
    (*link)->state().values.clear();
  }
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(udp_fresh_value(**link, index).found) << "frequency 0 stopped the stream";
}

}  // namespace
}  // namespace talvor
