#include "xplane/web_api.h"

#include <gtest/gtest.h>

#include "fake_xplane.h"
#include "xplane/http_client.h"

namespace talvor {
namespace {

using nlohmann::json;
using test::FakeXPlane;
using namespace std::chrono_literals;

SimContextPtr context_for(const FakeXPlane& fake) {
  auto l = xplane_link_new();
  xplane_link_set_address(l, "127.0.0.1", std::to_string(fake.http_port()));
  xplane_link_set_udp_port(l, std::to_string(fake.udp_port()));
  l.api_version->set("v2");
  auto ctx = sim_context_new(l);
  // A loaded test machine can take longer than the product's 1.5 s to answer.
  ctx->request_timeout = std::chrono::seconds(10);
  return ctx;
}

size_t requests_matching(const FakeXPlane& fake, const std::string& part) {
  size_t n = 0;
  for (const auto& r : fake.http_log()) n += r.target.find(part) != std::string::npos;
  return n;
}

TEST(WebApiReaders, CapabilitiesVersion) {
  struct Case {
    const char* body;
    std::optional<std::string> version;
  } cases[] = {
      {R"({"api":{"versions":["v1","v3","v2","x9","v"]}})", "v3"},
      {R"({"api":{"versions":["v+7","v007","v-1"," v9"]}})", "v7"},
      {R"({"api":{"versions":["v4294967295","v4294967296"]}})", "v4294967295"},
      {R"({"api":{"versions":[]}})", std::nullopt},
      {R"({"api":{}})", std::nullopt},
      {R"(not json)", std::nullopt},
      {R"([1,2])", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(capabilities_api_version(c.body), c.version) << c.body;
}

TEST(WebApiReaders, CapabilitiesSimVersion) {
  EXPECT_EQ(capabilities_sim_version(R"({"api":{},"x-plane":{"version":"12.1.4"}})"), "12.1.4");
  EXPECT_EQ(capabilities_sim_version(R"({"version":"1","x-plane":{}})"), "");
  EXPECT_EQ(capabilities_sim_version(R"("x-plane" "version" "unterminated)"), "");
  EXPECT_EQ(capabilities_sim_version("garbage \"x-plane\": {\"version\": \"11.55\""), "11.55");
}

TEST(WebApiReaders, LookupAndValueReplies) {
  struct Case {
    const char* body;
    std::optional<uint64_t> id;
  } cases[] = {
      {R"({"data":[{"id":4294968297,"name":"a"}]})", 4294968297u},
      {R"({"data":[{"id":0}]})", 0u},
      {R"({"data":[]})", std::nullopt},
      {R"({"data":[{"id":-3}]})", std::nullopt},
      {R"({"data":[{"id":4.5}]})", std::nullopt},
      {R"({"data":[{"id":"7"}]})", std::nullopt},
      {R"({"data":{}})", std::nullopt},
      {R"(<html>)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lookup_reply_id(c.body), c.id) << c.body;
  EXPECT_EQ(value_reply_data(R"({"data":12.5})"), json(12.5));
  EXPECT_EQ(value_reply_data("[1, 2]"), json::parse("[1,2]"));
  EXPECT_EQ(value_reply_data("<html>"), std::nullopt);
  EXPECT_EQ(command_error_text(400, R"({"error_message":"M"})"), "M (400)");
  EXPECT_EQ(command_error_text(500, ""), "HTTP 500");
  EXPECT_EQ(command_error_text(404, R"({"error_message":3})"), "HTTP 404");
}

TEST(WebApiReaders, AircraftName) {
  auto b64 = [](const std::string& s) { return json(test::fake_base64_encode(s)); };
  EXPECT_EQ(aircraft_name_from_value(b64(std::string("Cessna 172SP  ") + std::string(5, '\0'))), "Cessna 172SP");
  EXPECT_EQ(aircraft_name_from_value(b64(std::string("A\0\0 ", 4))), std::string("A\0\0", 3));
  EXPECT_EQ(aircraft_name_from_value(b64("Bad\xFF")), "Bad\xEF\xBF\xBD");
  EXPECT_EQ(aircraft_name_from_value(json("not base64!")), std::nullopt);
  EXPECT_EQ(aircraft_name_from_value(json("QQ=")), std::nullopt);
  EXPECT_EQ(aircraft_name_from_value(json(5)), std::nullopt);
  EXPECT_EQ(base64_decode("QUJD"), "ABC");
  EXPECT_EQ(base64_decode("QQ=="), "A");
  EXPECT_EQ(base64_decode("Q=Q="), std::nullopt);
}

TEST(WebApi, LookupCachesPerGenerationAndRetriesFailures) {
  FakeXPlane fake;
  auto ctx = context_for(fake);
  auto id = xplane_lookup_id(*ctx, ctx->datarefs, "datarefs", "sim/time/framerate_period");
  EXPECT_EQ(id, fake.dataref_id("sim/time/framerate_period"));
  EXPECT_GT(*id, uint64_t{1} << 32);
  EXPECT_EQ(xplane_lookup_id(*ctx, ctx->datarefs, "datarefs", "sim/time/framerate_period"), id);
  EXPECT_EQ(requests_matching(fake, "framerate_period"), 1u);

  EXPECT_FALSE(xplane_lookup_id(*ctx, ctx->datarefs, "datarefs", "no/such"));
  EXPECT_FALSE(xplane_lookup_id(*ctx, ctx->datarefs, "datarefs", "no/such"));
  EXPECT_EQ(requests_matching(fake, "no/such"), 2u);

  ctx->link.generation->fetch_add(1);
  EXPECT_EQ(xplane_lookup_id(*ctx, ctx->datarefs, "datarefs", "sim/time/framerate_period"), id);
  EXPECT_EQ(requests_matching(fake, "framerate_period"), 2u);
}

TEST(WebApi, ReadsValues) {
  FakeXPlane fake;
  fake.set_value("sim/time/framerate_period", 12.5);
  auto ctx = context_for(fake);
  EXPECT_EQ(xplane_read_dataref(*ctx, "sim/time/framerate_period"), json(12.5));
  EXPECT_EQ(xplane_read_dataref(*ctx, "no/such"), std::nullopt);
  for (const auto& r : fake.http_log()) EXPECT_EQ(r.accept, "application/json") << r.target;
}

TEST(WebApi, RunsCommands) {
  FakeXPlane fake;
  fake.refuse_command("sim/refused", 400, "not now");
  fake.add_command("sim/empty_error");
  fake.set_http_error("/api/v2/command/" + std::to_string(*fake.command_id("sim/empty_error")), 503, "");
  auto ctx = context_for(fake);
  EXPECT_TRUE(xplane_run_command(*ctx, "sim/operation/pause_toggle").ok());
  EXPECT_EQ(fake.commands_run(), std::vector<std::string>{"sim/operation/pause_toggle"});
  auto log = fake.http_log();
  EXPECT_EQ(log.back().method, "POST");
  EXPECT_EQ(log.back().body, R"({"duration":0})");
  EXPECT_EQ(log.back().content_type, "application/json");

  auto r = xplane_run_command(*ctx, "sim/unknown");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "command sim/unknown not found in the sim");
  r = xplane_run_command(*ctx, "sim/refused");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "not now (400)");
  r = xplane_run_command(*ctx, "sim/empty_error");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "HTTP 503");
}

TEST(WebApi, CommandsGoOverUdpWhileItIsInUse) {
  FakeXPlane fake;
  auto ctx = context_for(fake);
  ctx->link.udp_active->store(true);
  EXPECT_TRUE(xplane_run_command(*ctx, "sim/unknown/to/the/web/api").ok());
  ASSERT_TRUE(fake.wait_for([&] { return !fake.udp_log().empty(); }));
  EXPECT_EQ(fake.udp_log()[0].kind, "CMND");
  EXPECT_TRUE(fake.http_log().empty());
  // No UDP target: the web API again.
  xplane_link_set_address(ctx->link, "no such host.invalid", "1");
  auto r = xplane_run_command(*ctx, "sim/operation/pause_toggle");
  EXPECT_FALSE(r.ok());
}

TEST(WebApi, TimeoutsBoundEachRequest) {
  FakeXPlane fake;
  fake.set_http_delay(2000ms);
  auto ctx = context_for(fake);
  ctx->request_timeout = 200ms;
  EXPECT_FALSE(xplane_read_dataref(*ctx, "sim/time/framerate_period"));
  HttpClient client(200ms);
  auto r = client.get("http://127.0.0.1:" + std::to_string(fake.http_port()) + "/api/capabilities");
  EXPECT_FALSE(r.ok());
  fake.set_http_delay(0ms);
}

TEST(WebApi, PatchSendsJson) {
  FakeXPlane fake;
  auto id = fake.dataref_id("sim/graphics/view/pilots_head_x");
  HttpClient client(1500ms);
  auto r = client.patch("http://127.0.0.1:" + std::to_string(fake.http_port()) + "/api/v2/datarefs/" +
                            std::to_string(*id) + "/value",
                        R"({"data":1.5})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->ok()) << r->body;
  EXPECT_EQ(fake.value("sim/graphics/view/pilots_head_x"), json(1.5));
}

TEST(WebApi, AReplyBeyondTheLimitFailsTheRequest) {
  FakeXPlane fake;
  HttpClient client(10s);
  const std::string url = "http://127.0.0.1:" + std::to_string(fake.http_port()) + "/api/capabilities";
  struct Case {
    size_t size;
    bool taken;
  };
  for (const Case& c : {Case{kMaxReplyBytes, true}, Case{kMaxReplyBytes + 1, false}, Case{64u << 20, false}}) {
    fake.clear_http_errors();
    fake.set_http_error("/api/capabilities", 200, std::string(c.size, 'x'));
    auto r = client.get(url);
    if (c.taken) {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r->body.size(), c.size);
    } else {
      ASSERT_FALSE(r.ok()) << c.size << " bytes were taken";
      EXPECT_NE(r.error().find("larger than"), std::string::npos) << r.error();
    }
  }
}

TEST(WebApi, ADeeplyNestedValueReplyIsReadWhole) {
  FakeXPlane fake;
  auto ctx = context_for(fake);
  auto id = fake.dataref_id("sim/time/framerate_period");
  // Nested far deeper than any thread's stack has room for one frame a level.
  const size_t depth = 1000000;
  fake.set_http_error("/api/v2/datarefs/" + std::to_string(*id) + "/value", 200,
                      "{\"data\":" + std::string(depth, '[') + std::string(depth, ']') + "}");
  auto v = xplane_read_dataref(*ctx, "sim/time/framerate_period");
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(v->is_array());
  EXPECT_FALSE(json_number(*v));
}

}  // namespace
}  // namespace talvor
