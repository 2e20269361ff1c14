// The fake simulator itself: what other tests rely on.
#include "fake_xplane.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include "udp/udp_link.h"
#include "udp/udp_packets.h"
#include "xplane/http_client.h"
#include "xplane/web_api.h"
#include "xplane/ws_client.h"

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
  auto unknown = client.get(base + "/api/v2/datarefs/1/value");
  EXPECT_EQ(json::parse(unknown->body)["error_code"], "invalid_dataref_id");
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
  ASSERT_TRUE(fake.wait_for([&] {
    for (const auto& p : fake.udp_log())
      if (p.kind == "RREF" && p.index == index && p.frequency == 0) return true;
    return false;
  }));
  // A marker subscribed after the stop: the fake streams in rounds from one
  // thread, so once a round with the marker has been read, every round that
  // could still carry the stopped index has been read too.
  int32_t marker = send_rref(**link, "sim/time/framerate_period", 20, false);
  auto marker_seen = [&] { return udp_fresh_value(**link, marker).found; };
  ASSERT_TRUE(fake.wait_for(marker_seen));
  // Three marker periods are longer than one period of the stopped stream.
  for (int round = 0; round < 3; ++round) {
    {
      std::lock_guard lock((*link)->state().mu);
      (*link)->state().values.clear();
    }
    ASSERT_TRUE(fake.wait_for(marker_seen));
    EXPECT_FALSE(udp_fresh_value(**link, index).found) << "frequency 0 stopped the stream";
  }
}

const char* const kReadOnly = "sim/version/xplane_internal_version";
const char* const kHeadX = "sim/graphics/view/pilots_head_x";
const char* const kButtons = "sim/joystick/joystick_button_values";

std::string value_url(const FakeXPlane& fake, const std::string& name, const std::string& query = "") {
  return "http://127.0.0.1:" + std::to_string(fake.http_port()) + "/api/v2/datarefs/" +
         std::to_string(*fake.dataref_id(name)) + "/value" + query;
}

TEST(FakeXPlane, RestRefusesWhatXPlaneRefuses) {
  FakeXPlane fake;
  HttpClient client(1500ms);
  std::string api = "http://127.0.0.1:" + std::to_string(fake.http_port()) + "/api/v2";
  std::string pause = api + "/command/" + std::to_string(*fake.command_id("sim/operation/pause_toggle")) + "/activate";
  struct Case {
    std::string method, url, body;
    long status;
    std::string code;
  } cases[] = {
      {"PATCH", value_url(fake, kReadOnly), R"({"data":1})", 403, "dataref_is_readonly"},
      {"PATCH", value_url(fake, "sim/aircraft/view/acf_ui_name"), R"({"data":"QQ=="})", 403, "dataref_is_readonly"},
      {"PATCH", value_url(fake, kHeadX), R"({"data":"1"})", 400, "incompatible_data"},
      {"PATCH", value_url(fake, kHeadX), R"({"data":[1]})", 400, "incompatible_data"},
      {"PATCH", value_url(fake, kHeadX), R"({"data":null})", 400, "incompatible_data"},
      {"PATCH", value_url(fake, kHeadX), R"({"data":true})", 400, "incompatible_data"},
      {"PATCH", value_url(fake, kHeadX, "?index=0"), R"({"data":1})", 400, "not_an_array"},
      {"PATCH", value_url(fake, kButtons), R"({"data":1})", 400, "incompatible_data"},
      {"PATCH", value_url(fake, kButtons), R"({"data":[1,1]})", 400, "incompatible_data"},
      {"PATCH", value_url(fake, kButtons, "?index=3200"), R"({"data":1})", 400, "index_out_of_range"},
      {"PATCH", value_url(fake, kButtons, "?index=7"), R"({"data":[1]})", 400, "incompatible_data"},
      {"PATCH", api + "/datarefs/12/value", R"({"data":1})", 404, "invalid_dataref_id"},
      {"GET", api + "/datarefs/12/value", "", 404, "invalid_dataref_id"},
      {"GET", value_url(fake, kButtons, "?index=3200"), "", 400, "index_out_of_range"},
      {"GET", value_url(fake, kHeadX, "?index=1"), "", 400, "not_an_array"},
      {"POST", api + "/command/12/activate", R"({"duration":0})", 404, "invalid_command_id"},
      {"POST", pause, "{}", 400, "duration_missing"},
      {"POST", pause, R"({"duration":10.5})", 400, "duration_out_of_range"},
      {"POST", pause, R"({"duration":-1})", 400, "duration_out_of_range"},
      {"POST", pause, "duration", 400, "invalid_body"},
      {"GET", api + "/datarefs?filter[name]=" + kHeadX + "&fields=id,size", "", 400, "invalid_field"},
      {"GET", api + "/commands?filter[name]=no/such/command", "", 404, "invalid_command_name"},
  };
  json before = {fake.value(kReadOnly), fake.value("sim/aircraft/view/acf_ui_name"), fake.value(kHeadX),
                 fake.value(kButtons)};
  for (const auto& c : cases) {
    auto r = c.method == "GET"     ? client.get(c.url)
             : c.method == "PATCH" ? client.patch(c.url, c.body)
                                   : client.post(c.url, c.body);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->status, c.status) << c.method << " " << c.url << " " << c.body;
    json body = json::parse(r->body, nullptr, false);
    EXPECT_EQ(body.value("error_code", ""), c.code) << c.method << " " << c.url << " " << c.body;
    EXPECT_TRUE(body.contains("error_message")) << r->body;
  }
  json after = {fake.value(kReadOnly), fake.value("sim/aircraft/view/acf_ui_name"), fake.value(kHeadX),
                fake.value(kButtons)};
  EXPECT_EQ(after, before) << "a refused write changes nothing";
  EXPECT_TRUE(fake.commands_run().empty());

  // What it takes: one array element, a number of any JSON kind, durations up to 10 s.
  auto element = client.patch(value_url(fake, kButtons, "?index=7"), R"({"data":1})");
  EXPECT_EQ(element->status, 200);
  EXPECT_EQ(element->body, "null");
  json buttons = fake.value(kButtons);
  EXPECT_EQ(buttons[7], 1);
  buttons[7] = 0;
  EXPECT_EQ(buttons, json(std::vector<int>(3200, 0))) << "element 7 only";
  EXPECT_EQ(json::parse(client.get(value_url(fake, kButtons, "?index=7"))->body), json({{"data", 1}}));
  EXPECT_EQ(client.patch(value_url(fake, kHeadX), R"({"data":2})")->status, 200);
  EXPECT_EQ(client.post(pause, R"({"duration":10})")->status, 200);
  EXPECT_EQ(fake.commands_run().size(), 1u);
}

TEST(FakeXPlane, ListsDatarefsByOredFiltersWithTheAskedFields) {
  FakeXPlane fake;
  HttpClient client(1500ms);
  std::string api = "http://127.0.0.1:" + std::to_string(fake.http_port()) + "/api/v2";
  auto r = client.get(api + "/datarefs?filter[name]=" + kReadOnly + "&filter%5Bname%5D=" + kButtons +
                      "&fields=id,name,value_type,is_writable");
  ASSERT_EQ(r->status, 200) << r->body;
  json expected = {{"data",
                    {{{"id", *fake.dataref_id(kReadOnly)}, {"name", kReadOnly}, {"value_type", "int"},
                      {"is_writable", false}},
                     {{"id", *fake.dataref_id(kButtons)}, {"name", kButtons}, {"value_type", "int_array"},
                      {"is_writable", true}}}}};
  EXPECT_EQ(json::parse(r->body), expected);
  EXPECT_EQ(json::parse(client.get(api + "/datarefs?filter[name]=" + kHeadX + "&fields=id")->body),
            json({{"data", {{{"id", *fake.dataref_id(kHeadX)}}}}}));
  EXPECT_EQ(json::parse(client.get(api + "/datarefs?filter[name]=sim/aircraft/view/acf_ui_name")->body)["data"][0]
                .value("value_type", ""),
            "data");
  auto count = json::parse(client.get(api + "/datarefs/count")->body)["data"];
  EXPECT_EQ(count, json::parse(client.get(api + "/datarefs")->body)["data"].size());
  EXPECT_EQ(count, 11);
  EXPECT_EQ(json::parse(client.get(api + "/commands/count")->body)["data"], 1);
}

// Sends each text on one connection and returns the fake's result for each.
std::vector<json> ws_results(FakeXPlane& fake, const std::vector<std::string>& texts) {
  std::vector<json> out;
  auto ws = WsClient::connect("127.0.0.1", std::to_string(fake.http_port()), "/api/v2");
  EXPECT_TRUE(ws.ok()) << ws.error();
  if (!ws.ok()) return out;
  size_t had = fake.ws_replies().size();
  for (const auto& t : texts) (*ws)->send_text(t);
  EXPECT_TRUE(fake.wait_for([&] { return fake.ws_replies().size() == had + texts.size(); }));
  auto replies = fake.ws_replies();
  for (size_t i = had; i < replies.size(); ++i) out.push_back(json::parse(replies[i]));
  return out;
}

std::string set_values(uint64_t req_id, const json& entries) {
  return json{{"req_id", req_id}, {"type", "dataref_set_values"}, {"params", {{"datarefs", entries}}}}.dump();
}

TEST(FakeXPlane, WebSocketAnswersEveryRequestAndRefusesWhatXPlaneRefuses) {
  FakeXPlane fake;
  uint64_t x = *fake.dataref_id(kHeadX), ro = *fake.dataref_id(kReadOnly), buttons = *fake.dataref_id(kButtons);
  struct Case {
    std::string text;
    std::string code;  // empty: success
  } cases[] = {
      {set_values(1, {{{"id", 12}, {"value", 1.0}}}), "invalid_dataref_id"},
      {set_values(2, {{{"id", ro}, {"value", 1.0}}}), "dataref_is_readonly"},
      {set_values(3, {{{"id", x}, {"value", nullptr}}}), "incompatible_data"},
      {set_values(4, {{{"id", x}}}), "incompatible_data"},
      {set_values(5, {{{"id", x}, {"value", "1"}}}), "incompatible_data"},
      {set_values(6, {{{"id", x}, {"value", 1.0}, {"index", 0}}}), "not_an_array"},
      {set_values(7, {{{"id", buttons}, {"value", 1}, {"index", 3200}}}), "index_out_of_range"},
      // One refused entry refuses the message: the good one is not written either.
      {set_values(8, {{{"id", x}, {"value", 9.0}}, {{"id", ro}, {"value", 1.0}}}), "dataref_is_readonly"},
      {R"({"req_id":9,"type":"dataref_set_value"})", "invalid_type"},
      {R"({"req_id":10,"type":"dataref_set_values"})", "invalid_params"},
      {set_values(11, {{{"id", x}, {"value", 0.5}}}), ""},
  };
  std::vector<std::string> texts;
  for (const auto& c : cases) texts.push_back(c.text);
  auto results = ws_results(fake, texts);
  ASSERT_EQ(results.size(), std::size(cases));
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i]["req_id"], i + 1);
    EXPECT_EQ(results[i]["type"], "result");
    EXPECT_EQ(results[i]["success"], cases[i].code.empty()) << cases[i].text;
    if (!cases[i].code.empty()) {
      EXPECT_EQ(results[i]["error_code"], cases[i].code) << cases[i].text;
      EXPECT_TRUE(results[i]["error_message"].is_string());
    }
  }
  EXPECT_EQ(fake.value(kReadOnly), 120104);
  EXPECT_EQ(fake.value(kHeadX), 0.5) << "only the last message wrote it";
  EXPECT_EQ(fake.value(kButtons), json(std::vector<int>(3200, 0)));
}

TEST(FakeXPlane, WebSocketIndexWritesOneElement) {
  FakeXPlane fake;
  auto results = ws_results(fake, {set_values(1, {{{"id", *fake.dataref_id(kButtons)}, {"value", 1}, {"index", 7}}})});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["success"], true);
  std::vector<int> expected(3200, 0);
  expected[7] = 1;
  EXPECT_EQ(fake.value(kButtons), json(expected));
}

TEST(FakeXPlane, UdpDrefToAReadOnlyDatarefIsIgnored) {
  FakeXPlane fake;
  auto link = udp_link_open("127.0.0.1", fake.udp_port());
  ASSERT_TRUE(link.ok());
  struct Case {
    std::string name;
    float value;
    json expected;
  } cases[] = {
      {kReadOnly, 5, 120104},
      {"sim/aircraft/view/acf_ui_name[0]", 65, fake.value("sim/aircraft/view/acf_ui_name")},
      {kHeadX, 0.25f, 0.25},
  };
  for (const auto& c : cases) send_dref(**link, c.name, c.value);
  send_dref(**link, std::string(kButtons) + "[7]", 1);
  ASSERT_TRUE(fake.wait_for([&] { return fake.udp_log().size() == 4; }));
  for (const auto& c : cases) {
    std::string base = c.name.substr(0, c.name.find('['));
    EXPECT_EQ(fake.value(base), c.expected) << c.name;
  }
  EXPECT_EQ(fake.value(kButtons)[7], 1);
  EXPECT_EQ(fake.value(kButtons)[6], 0);
}

// The six pilot's head values read over the web API and over UDP, in the
// order heading, pitch, roll, x, y, z.
void expect_head_view(const FakeXPlane& fake, const test::FakeHeadView& view) {
  const float expected[] = {float(view.heading), float(view.pitch), float(view.roll),
                            float(view.x),       float(view.y),     float(view.z)};
  std::vector<std::string> names;
  for (const char* n : {"psi", "the", "phi", "x", "y", "z"}) names.push_back(std::string("sim/graphics/view/pilots_head_") + n);
  HttpClient client(1500ms);
  for (size_t i = 0; i < names.size(); ++i) {
    auto r = client.get(value_url(fake, names[i]));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(json::parse(r->body)["data"], json(double(expected[i]))) << names[i];
  }
  auto link = udp_link_open("127.0.0.1", fake.udp_port());
  ASSERT_TRUE(link.ok());
  auto values = udp_read_datarefs(**link, names, 2s, 20);
  ASSERT_EQ(values.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(values[i].found) << names[i];
    EXPECT_EQ(values[i].value, expected[i]) << names[i];
  }
}

TEST(FakeXPlane, StartsFromACockpitViewTheWebApiAndUdpBothReport) {
  const test::FakeHeadView def = test::kFakeDefaultHead;
  // A client takes six values all below 0.001 for no view at all.
  EXPECT_TRUE(std::abs(def.x) >= 0.001 && std::abs(def.y) >= 0.001 && std::abs(def.z) >= 0.001);
  EXPECT_EQ(def.heading, 0);
  EXPECT_EQ(def.pitch, 0);
  EXPECT_EQ(def.roll, 0);
  {
    FakeXPlane fake;
    SCOPED_TRACE("default view");
    expect_head_view(fake, def);
  }
  test::FakeXPlaneOptions options;
  options.head = {0.1, -0.2, 0.3, 90, -10, 5};
  FakeXPlane fake(options);
  SCOPED_TRACE("given view");
  expect_head_view(fake, options.head);
}

TEST(FakeXPlane, HeadOptionTakesThreeOrSixFiniteNumbers) {
  struct Case {
    const char* text;
    std::optional<std::array<double, 6>> view;  // x, y, z, heading, pitch, roll
  } cases[] = {
      {"-0.25,0.55,-0.8", std::array<double, 6>{-0.25, 0.55, -0.8, 0, 0, 0}},
      {"1,2,3,45,-5.5,1e1", std::array<double, 6>{1, 2, 3, 45, -5.5, 10}},
      {"0,0,0", std::array<double, 6>{0, 0, 0, 0, 0, 0}},
      {"", std::nullopt},
      {"1,2", std::nullopt},
      {"1,2,3,4", std::nullopt},
      {"1,2,3,4,5,6,7", std::nullopt},
      {"1,,3", std::nullopt},
      {"1,2,3,", std::nullopt},
      {",1,2,3", std::nullopt},
      {"1, 2,3", std::nullopt},
      {"+1,2,3", std::nullopt},
      {"1;2;3", std::nullopt},
      {"a,b,c", std::nullopt},
      {"1m,2,3", std::nullopt},
      {"nan,0,0", std::nullopt},
      {"0,inf,0", std::nullopt},
      {"0,0,1e39", std::nullopt},
      {"0,0,1e400", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = test::fake_parse_head(c.text);
    ASSERT_EQ(got.has_value(), c.view.has_value()) << c.text;
    if (!got) continue;
    const std::array<double, 6> v{got->x, got->y, got->z, got->heading, got->pitch, got->roll};
    EXPECT_EQ(v, *c.view) << c.text;
  }
}

TEST(WsClient, CountsRefusalsAndReportsTheFirstOnce) {
  FakeXPlane fake;
  uint64_t ro = *fake.dataref_id(kReadOnly);
  std::vector<WsRefusal> seen;
  std::mutex mu;
  WsClientOptions o;
  o.on_first_refusal = [&](const WsRefusal& r) {
    std::lock_guard lock(mu);
    seen.push_back(r);
  };
  auto ws = WsClient::connect("127.0.0.1", std::to_string(fake.http_port()), "/api/v2", o);
  ASSERT_TRUE(ws.ok()) << ws.error();
  EXPECT_FALSE((*ws)->take_refusal());
  (*ws)->send_text(set_values(1, {{{"id", *fake.dataref_id(kHeadX)}, {"value", 1.0}}}));
  for (uint64_t i = 2; i <= 4; ++i) (*ws)->send_text(set_values(i, {{{"id", ro}, {"value", 1.0}}}));
  ASSERT_TRUE(fake.wait_for([&] { return (*ws)->replies_read() == 4; }));
  EXPECT_EQ((*ws)->refusals(), 3u);
  EXPECT_TRUE((*ws)->take_refusal());
  EXPECT_FALSE((*ws)->take_refusal()) << "once per connection";
  std::lock_guard lock(mu);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, "dataref_is_readonly");
  EXPECT_EQ(seen[0].message, json::parse(fake.ws_replies()[1])["error_message"]);
}

TEST(WsResult, ReadsOnlyRefusals) {
  EXPECT_FALSE(ws_result_refusal(R"({"req_id":1,"type":"result","success":true})"));
  EXPECT_FALSE(ws_result_refusal(R"({"type":"dataref_update_values","data":{}})"));
  EXPECT_FALSE(ws_result_refusal(R"({"type":"result","success":0})"));
  EXPECT_FALSE(ws_result_refusal("not json"));
  auto r = ws_result_refusal(R"({"type":"result","success":false,"error_code":"c","error_message":"m"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->code, "c");
  EXPECT_EQ(r->message, "m");
  EXPECT_EQ(ws_result_refusal(R"({"type":"result","success":false,"error_code":"c"})")->message, "c");
  EXPECT_EQ(ws_result_refusal(R"({"type":"result","success":false})")->message, "no reason given");
}

}  // namespace
}  // namespace talvor
