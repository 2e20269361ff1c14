#include "client/connect_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/feedback.h"
#include "fake_service.h"

namespace talvor {
namespace {

using test::FakeService;
using test::FakeServiceReply;

constexpr const char* kFeedback = "/api/v1/apps/talvor-desktop/feedback";

ConnectAgentOptions quick(std::chrono::milliseconds deadline) {
  ConnectAgentOptions o;
  o.deadline = deadline;
  o.connect_limit = deadline;
  return o;
}

// Generous for a busy machine; the hanging cases use short ones.
const ConnectAgentOptions kPatient = quick(std::chrono::seconds(20));

ApiResult<std::string> send_bug(const ConnectClient& client) {
  return feedback_send(client, "bug", "Crash report: boom", "1.0.0", std::nullopt, std::string("diag"));
}

class ConnectClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fake_.start_error(), ""); }
  ConnectClient client(ConnectAgentOptions o = kPatient) const {
    return connect_http_agent_new(fake_.base_url(), "talvor-desktop", o);
  }
  FakeService fake_;
};

struct ReplyCase {
  const char* name;
  FakeServiceReply reply;
  // Expected: an id, or an Api error (code, message, status), or Other.
  std::optional<std::string> id;
  std::optional<ApiError::Api> api;
};

FakeServiceReply reply(unsigned status, std::string body, std::string type = "application/json") {
  FakeServiceReply r;
  r.status = status;
  r.body = std::move(body);
  r.content_type = std::move(type);
  return r;
}
FakeServiceReply gzipped(FakeServiceReply r) {
  r.gzip = true;
  return r;
}
FakeServiceReply chunked(FakeServiceReply r) {
  r.chunked = true;
  return r;
}

TEST_F(ConnectClientTest, RepliesAreClassifiedAsTheServiceMeantThem) {
  using A = ApiError::Api;
  const std::vector<ReplyCase> cases = {
      {"accepted", reply(201, R"({"id":"fb-9","extra":[1,{"id":2}]})"), "fb-9", {}},
      {"accepted 200, white space after", reply(200, " {\"id\":\"x\"} \r\n\t"), "x", {}},
      {"accepted, gzip", gzipped(reply(201, R"({"id":"zipped"})")), "zipped", {}},
      {"accepted, chunked", chunked(reply(201, R"({"id":"chunks"})")), "chunks", {}},
      {"404 not JSON", reply(404, "<html>Not Found</html>", "text/html"), {}, A{"UNKNOWN", "HTTP 404", 404}},
      {"400 error only", reply(400, R"({"error":"bad item"})"), {}, A{"UNKNOWN", "bad item", 400}},
      {"400 code only", reply(400, R"({"code":"E_BAD"})"), {}, A{"E_BAD", "HTTP 400", 400}},
      {"400 both null", reply(400, R"({"error":null,"code":null})"), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"400 both", reply(400, R"({"error":"bad","code":"E","more":{"error":1}})"), {}, A{"E", "bad", 400}},
      {"400 no body", reply(400, ""), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"400 array form", reply(400, R"(["bad","E"])"), {}, A{"E", "bad", 400}},
      {"400 array too short", reply(400, R"(["bad"])"), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"400 array too long", reply(400, R"(["bad","E",null])"), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"400 error twice", reply(400, R"({"error":"a","code":"E","error":"b"})"), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"400 code twice", reply(400, R"({"code":"E","code":"E"})"), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"400 other member twice", reply(400, R"({"x":1,"x":2,"code":"E"})"), {}, A{"E", "HTTP 400", 400}},
      {"400 number as error", reply(400, R"({"error":5,"code":"E"})"), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"400 trailing character", reply(400, R"({"error":"a","code":"E"}x)"), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"400 not an object", reply(400, R"("bad")"), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"400 NUL then more", reply(400, std::string("{\"code\":\"E\"}\0x", 14)), {}, A{"UNKNOWN", "HTTP 400", 400}},
      {"503 gzip body", gzipped(reply(503, R"({"error":"down","code":"MAINT"})")), {}, A{"MAINT", "down", 503}},
      {"200 garbage", reply(200, "garbage"), {}, {}},
      {"200 record then a character", reply(200, R"({"id":"x"}})"), {}, {}},
      {"201 without id", reply(201, R"({"ok":true})"), {}, {}},
      {"201 id twice", reply(201, R"({"id":"a","id":"b"})"), {}, {}},
      {"201 id not text", reply(201, R"({"id":7})"), {}, {}},
      {"201 empty", reply(201, ""), {}, {}},
      {"201 NUL after the record", reply(201, std::string("{\"id\":\"x\"}\0", 11)), {}, {}},
      {"204 no content", reply(204, "", ""), {}, {}},
  };
  const auto c = client();
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    fake_.push_reply(kFeedback, tc.reply);
    const auto r = send_bug(c);
    if (tc.id) {
      ASSERT_TRUE(r.ok()) << r.error().message();
      EXPECT_EQ(*r, *tc.id);
    } else if (tc.api) {
      ASSERT_FALSE(r.ok());
      ASSERT_TRUE(r.error().is<ApiError::Api>()) << r.error().message();
      const auto& e = r.error().as<ApiError::Api>();
      EXPECT_EQ(e.code, tc.api->code);
      EXPECT_EQ(e.message, tc.api->message);
      EXPECT_EQ(e.status, tc.api->status);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_TRUE(r.error().is<ApiError::Other>()) << r.error().message();
      EXPECT_FALSE(r.error().message().empty());
    }
  }
  EXPECT_EQ(fake_.request_count(), cases.size());
}

TEST_F(ConnectClientTest, FeedbackIsOnePostOfCompactJsonToTheAppsAddress) {
  const auto r = feedback_send(client(), "bug", "Crash report: x \"q\"", "1.0.0", std::nullopt,
                               std::string("line 1\nline 2\x01"));
  ASSERT_TRUE(r.ok()) << r.error().message();
  const auto log = fake_.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].target, kFeedback);
  EXPECT_EQ(log[0].header("Content-Type"), "application/json");
  EXPECT_EQ(log[0].body,
            R"({"build_number":null,"category":"bug","diagnostics":"line 1\nline 2\u0001",)"
            R"("message":"Crash report: x \"q\"","platform":"linux","version":"1.0.0"})");
  // The library sets no header of its own beyond what a JSON POST needs.
  const std::set<std::string> allowed = {"host", "accept", "accept-encoding", "content-type", "content-length"};
  for (const auto& [name, value] : log[0].headers) {
    std::string lower;
    for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(allowed.count(lower)) << name << ": " << value;
  }
  EXPECT_EQ(feedback_body_json("idea", "m", "2.0", 118u, std::nullopt),
            R"({"build_number":118,"category":"idea","diagnostics":null,"message":"m","platform":"linux","version":"2.0"})");
}

TEST_F(ConnectClientTest, TrailingSlashesOfTheBaseAddressAreAllRemoved) {
  const auto c = connect_http_agent_new(fake_.base_url() + "///", "talvor-desktop", kPatient);
  EXPECT_EQ(c.base_url(), fake_.base_url());
  ASSERT_TRUE(send_bug(c).ok());
  EXPECT_EQ(fake_.requests().at(0).target, kFeedback);
  // Only slashes are trimmed, and only at the end.
  EXPECT_EQ(connect_http_agent_new(" http://a/b/ ", "x").base_url(), " http://a/b/ ");
  EXPECT_EQ(connect_http_agent_new("http://a//b//", "x").base_url(), "http://a//b");
  EXPECT_EQ(connect_http_agent_new("///", "x").base_url(), "");
}

TEST_F(ConnectClientTest, QueryParametersAreFormEncodedInOrder) {
  ConnectRequest q;
  q.path = "/updates/linux";
  q.query = {{"current", "1.0.0"}, {"arch", "x86_64"}, {"note", "a b&c=d/é"}};
  EXPECT_EQ(client().address(q), fake_.base_url() +
                                     "/api/v1/apps/talvor-desktop/updates/linux?current=1.0.0&arch=x86_64"
                                     "&note=a+b%26c%3Dd%2F%C3%A9");
  const auto r = client().send(q);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(*r, R"({"update_available":false})");
  EXPECT_EQ(fake_.requests().at(0).method, "GET");
  EXPECT_EQ(fake_.requests().at(0).header("Content-Type"), "");
}

TEST_F(ConnectClientTest, FailuresWithoutAReplyAreTransport) {
  FakeService closed;
  const std::string closed_url = closed.base_url();
  closed.stop();  // nothing listens on that port now
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty address", ""},
      {"no scheme", "127.0.0.1:" + std::to_string(fake_.port())},
      {"not a URL", "http://exa mple/"},
      {"unsupported scheme", "ftp://127.0.0.1:" + std::to_string(fake_.port())},
      {"connection refused", closed_url},
  };
  for (const auto& [name, base] : cases) {
    SCOPED_TRACE(name);
    const auto r = send_bug(connect_http_agent_new(base, "talvor-desktop", kPatient));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().is<ApiError::Transport>()) << r.error().message();
    EXPECT_FALSE(r.error().message().empty());
  }
  EXPECT_EQ(fake_.request_count(), 0u);
}

TEST_F(ConnectClientTest, AServerThatNeverAnswersGivesTransportAtTheDeadline) {
  FakeServiceReply hang;
  hang.stall = true;
  fake_.set_reply(kFeedback, hang);
  const auto r = send_bug(client(quick(std::chrono::milliseconds(300))));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().is<ApiError::Transport>()) << r.error().message();
  EXPECT_EQ(fake_.request_count(), 1u);
}

TEST_F(ConnectClientTest, TheDefaultDeadlineEndsAHangingRequest) {
  EXPECT_EQ(ConnectAgentOptions{}.deadline, std::chrono::seconds(15));
  FakeServiceReply hang;
  hang.stall = true;
  fake_.set_reply(kFeedback, hang);
  auto pending = std::async(std::launch::async, [&] { return send_bug(client(ConnectAgentOptions{})); });
  const bool ended = pending.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
  if (!ended) fake_.stop();  // lets the request go, so the test can end
  ASSERT_TRUE(ended);
  const auto r = pending.get();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().is<ApiError::Transport>()) << r.error().message();
}

TEST_F(ConnectClientTest, ABodyCutOffByTheDeadlineIsUnreadable) {
  FakeServiceReply half = reply(201, R"({"id":"a long enough identifier"})");
  half.stall_body = true;
  fake_.push_reply(kFeedback, half);
  auto r = send_bug(client(quick(std::chrono::milliseconds(300))));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().is<ApiError::Other>()) << r.error().message();
  // An error reply whose body is cut off still is that error reply.
  half.status = 500;
  fake_.push_reply(kFeedback, half);
  r = send_bug(client(quick(std::chrono::milliseconds(300))));
  ASSERT_FALSE(r.ok());
  ASSERT_TRUE(r.error().is<ApiError::Api>()) << r.error().message();
  EXPECT_EQ(r.error().as<ApiError::Api>().message, "HTTP 500");
}

TEST_F(ConnectClientTest, RedirectsAreFollowedOverHttpOnly) {
  const std::string port = std::to_string(fake_.port());
  FakeServiceReply moved = reply(307, "");
  moved.headers = {{"Location", fake_.base_url() + kFeedback}};
  fake_.set_reply("/old/", moved);
  const auto followed = send_bug(connect_http_agent_new(fake_.base_url() + "/old", "talvor-desktop", kPatient));
  ASSERT_TRUE(followed.ok()) << followed.error().message();
  EXPECT_EQ(fake_.feedback().size(), 1u);

  const std::vector<std::pair<const char*, std::string>> refused = {
      {"file", "file:///etc/passwd"},
      {"ftp", "ftp://127.0.0.1:" + port + "/x"},
      {"loop", fake_.base_url() + "/loop/again"},
  };
  for (const auto& [name, location] : refused) {
    SCOPED_TRACE(name);
    FakeServiceReply r = reply(302, R"({"id":"must not be read"})");
    r.headers = {{"Location", location}};
    fake_.set_reply("/loop/", r);
    const auto out = send_bug(connect_http_agent_new(fake_.base_url() + "/loop", "talvor-desktop", kPatient));
    ASSERT_FALSE(out.ok());
    EXPECT_TRUE(out.error().is<ApiError::Transport>()) << out.error().message();
  }
}

TEST_F(ConnectClientTest, OneClientServesThreadsAtOnceAndReusesConnections) {
  const auto c = client();
  ASSERT_TRUE(send_bug(c).ok());
  ASSERT_TRUE(send_bug(c).ok());
  auto log = fake_.requests();
  EXPECT_EQ(log[0].connection, log[1].connection);

  std::vector<std::thread> threads;
  std::atomic<int> accepted{0};
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 5; ++k)
        if (send_bug(c).ok()) ++accepted;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(accepted, 30);
  EXPECT_EQ(fake_.feedback().size(), 32u);
}

class ConnectEnvTest : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv("TLVR_CONNECT_URL"); }
};

TEST_F(ConnectEnvTest, TheVariableReplacesTheBuiltInAddressWhenItIsText) {
  ::unsetenv("TLVR_CONNECT_URL");
  EXPECT_EQ(connect_client_from_env().base_url(), connect_builtin_service_url());
  EXPECT_EQ(connect_client_from_env().app_id(), "talvor-desktop");
  ::setenv("TLVR_CONNECT_URL", "http://127.0.0.1:9/base//", 1);
  EXPECT_EQ(connect_client_from_env().base_url(), "http://127.0.0.1:9/base");
  ::setenv("TLVR_CONNECT_URL", "http://127.0.0.1:9/\xff\xfe", 1);  // not text: ignored
  EXPECT_EQ(connect_client_from_env().base_url(), connect_builtin_service_url());
  ::setenv("TLVR_CONNECT_URL", "", 1);
  const auto empty = connect_client_from_env(quick(std::chrono::seconds(5)));
  EXPECT_EQ(empty.base_url(), "");
  const auto r = send_bug(empty);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().is<ApiError::Transport>());
}

TEST_F(ConnectEnvTest, TheEnvironmentClientReachesTheFake) {
  FakeService fake;
  ::setenv("TLVR_CONNECT_URL", fake.base_url().c_str(), 1);
  const auto r = send_bug(connect_client_from_env());
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(*r, "fb-1");
}

}  // namespace
}  // namespace talvor
