#include "updater/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "client/http_lines.h"
#include "fake_service.h"
#include "kernel_machine.h"
#include "updater/update_result.h"

namespace talvor {
namespace {

using namespace std::chrono_literals;
using test::FakeService;
using test::FakeServiceReply;

constexpr const char* kUpdates = "/api/v1/apps/talvor-desktop/updates/linux";
// The machine as the kernel names it.
const std::string kArch = "&arch=" + test::kernel_machine();

constexpr const char* kUpdateMembers =
    R"("version":"1.2.0","build_number":130,"channel":"stable","required":false,"published_at":1,)"
    R"("changelog":[],"kind":"file","download_url":"https://example.test/a.exe")";

FakeServiceReply reply(unsigned status, std::string body, bool gzip = false) {
  FakeServiceReply r;
  r.status = status;
  r.body = std::move(body);
  r.gzip = gzip;
  return r;
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fake_.start_error(), ""); }
  ConnectClient client(std::chrono::milliseconds deadline = 20s) const {
    ConnectAgentOptions o;
    o.deadline = deadline;
    return connect_http_agent_new(fake_.base_url() + "///", "talvor-desktop", o);
  }
  FakeService fake_;
};

TEST_F(UpdateCheckTest, RequestIsOneGetWithTheQueryInOrder) {
  struct Case {
    UpdateQuery query;
    std::string target;
  };
  UpdateQuery stable = update_query_for_build("1.0.0", "118");
  stable.stable_channel = true;
  const std::vector<Case> cases = {
      {update_query_for_build("1.0.0", "118"),
       std::string(kUpdates) + "?current=1.0.0" + kArch + "&build=118"},
      {update_query_for_build("1.0.0", "+007"),
       std::string(kUpdates) + "?current=1.0.0" + kArch + "&build=7"},
      {update_query_for_build("1.0.0", "11 8"),
       std::string(kUpdates) + "?current=1.0.0" + kArch},
      {stable, std::string(kUpdates) + "?current=1.0.0" + kArch + "&build=118&channel=stable"},
  };
  for (const Case& c : cases) {
    const std::size_t before = fake_.request_count();
    const UpdateCheckResult r = update_check_request(client(), c.query);
    EXPECT_TRUE(std::holds_alternative<UpdateNone>(r));
    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().method, "GET");
    EXPECT_EQ(requests.back().target, c.target);
    EXPECT_EQ(requests.back().body, "");
  }
}

TEST_F(UpdateCheckTest, OutcomesOfTheReply) {
  struct Case {
    const char* name;
    FakeServiceReply reply;
    int form;  // 0 no update, 1 update, 2 Transport, 3 Api, 4 Other
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no update, whatever else it holds",
       reply(200, std::string("{") + kUpdateMembers + R"(,"update_available":false})"), 0, ""},
      {"an update", reply(200, std::string(R"({"update_available":true,)") + kUpdateMembers + "}"),
       1, ""},
      {"an update, gzip",
       reply(200, std::string(R"({"update_available":true,)") + kUpdateMembers + "}", true), 1, ""},
      {"an update that is no valid update",
       reply(200, R"({"update_available":true,"version":"1"})"), 4, "missing field `build_number`"},
      {"error status, empty body", reply(503, ""), 3, "HTTP 503"},
      {"error status with its record", reply(409, R"({"error":"closed","code":"CLOSED"})"), 3,
       "closed"},
      {"garbage", reply(200, "<html>"), 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.push_reply(kUpdates, c.reply);
    const UpdateCheckResult r =
        update_check_request(client(), update_query_for_build("1.0.0", "118"));
    ASSERT_EQ(static_cast<int>(r.index()), c.form < 2 ? c.form : 2);
    if (c.form == 1) {
      EXPECT_EQ(std::get<Update>(r).version, "1.2.0");
    } else if (c.form >= 2) {
      const ApiError& e = std::get<ApiError>(r);
      EXPECT_EQ(e.is<ApiError::Api>(), c.form == 3);
      EXPECT_EQ(e.is<ApiError::Other>(), c.form == 4);
      if (!c.message.empty()) {
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
      }
      if (c.form == 3 && c.reply.body.empty()) {
        EXPECT_EQ(e.as<ApiError::Api>().code, "UNKNOWN");
      }
    }
  }
  FakeServiceReply stall;
  stall.stall = true;
  fake_.push_reply(kUpdates, stall);
  const UpdateCheckResult r =
      update_check_request(client(300ms), update_query_for_build("1.0.0", "118"));
  ASSERT_TRUE(std::holds_alternative<ApiError>(r));
  EXPECT_TRUE(std::get<ApiError>(r).is<ApiError::Transport>());
}

TEST_F(UpdateCheckTest, SpawnedCheckHandsItsResultOver) {
  fake_.set_update_reply(std::string(R"({"update_available":true,)") + kUpdateMembers + "}");
  std::mutex mu;
  std::optional<UpdateCheckResult> got;
  update_check_spawn(std::make_shared<const ConnectClient>(client()),
                     update_query_for_build("1.0.0", "118"), [&](UpdateCheckResult r) {
                       std::lock_guard lock(mu);
                       got = std::move(r);
                     });
  ASSERT_TRUE(fake_.wait_for([&] {
    std::lock_guard lock(mu);
    return got.has_value();
  }));
  std::lock_guard lock(mu);
  EXPECT_EQ(std::get<Update>(*got).build_number, 130u);
}

TEST(DecimalU64, Texts) {
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"118", 118},
      {"+118", 118},
      {"0", 0},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {" 118", std::nullopt},
      {"++1", std::nullopt},
      {"1.0", std::nullopt},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
  };
  for (const auto& [text, n] : cases) EXPECT_EQ(decimal_u64(text), n) << '"' << text << '"';
}

TEST(UpdateScheduler, FirstCheckAfterFiveSecondsThenEvery21605Seconds) {
  std::chrono::milliseconds now{0};
  std::vector<std::chrono::milliseconds> checks;
  UpdateSchedulerOptions options;
  options.sleep = [&](std::chrono::milliseconds d) {
    if (checks.size() == 4) return false;
    now += d;
    return true;
  };
  update_scheduler_run(options, [&] { checks.push_back(now); });
  EXPECT_EQ(checks, (std::vector<std::chrono::milliseconds>{5s, 21610s, 43215s, 64820s}));
}

TEST(UpdateTexts, TitleNotesAndErrors) {
  Update u;
  u.version = "1.2.0";
  u.build_number = 130;
  u.name = "Spring";
  EXPECT_EQ(update_title_text(u), "Version 1.2.0 (build 130) \u00B7 Spring");
  u.name = "";
  EXPECT_EQ(update_title_text(u), "Version 1.2.0 (build 130)");
  u.name.reset();
  EXPECT_EQ(update_title_text(u), "Version 1.2.0 (build 130)");

  struct NotesCase {
    std::vector<ChangelogEntry> changelog;
    std::optional<std::string> notes;
    std::string text;
  };
  const std::vector<NotesCase> notes = {
      {{{"1.2.0", std::nullopt, " \tFaster start\n"}, {"1.1.0", std::nullopt, "   "}},
       "own",
       "1.2.0: Faster start"},
      {{{"1.2.0", std::nullopt, "a"}, {"1.1.0", "x", "b"}}, std::nullopt, "1.2.0: a\n1.1.0: b"},
      {{{"1.2.0", std::nullopt, " "}, {"1.1.0", std::nullopt, "\u3000"}},
       "  own notes ",
       "  own notes "},
      {{}, std::nullopt, ""},
  };
  for (const NotesCase& c : notes) {
    u.changelog = c.changelog;
    u.notes = c.notes;
    EXPECT_EQ(update_release_notes(u), c.text);
  }

  EXPECT_EQ(api_error_text(ApiError::other("x")), "Something went wrong. Try again.");
  EXPECT_EQ(api_error_text(ApiError{ApiError::Api{"UNKNOWN", "HTTP 404", 404}}), "HTTP 404");
  EXPECT_NE(
      api_error_text(ApiError::transport("Could not resolve host")).find("internet connection"),
      std::string::npos);
}

}  // namespace
}  // namespace talvor
