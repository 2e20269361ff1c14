#include "crash/crash_delivery.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>

#include "crash/crash_files.h"
#include "crash/crash_markers.h"
#include "crash/crash_reporting.h"
#include "fake_service.h"
#include "marker_folder.h"

namespace fs = std::filesystem;

namespace talvor {
namespace {

using test::FakeService;
using test::FakeServiceReply;

constexpr const char* kFeedback = "/api/v1/apps/talvor-desktop/feedback";

TEST(CrashFaultMessage, IsTheRestOfTheFirstPanicLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"app: a\nversion: 1\nbuild: -\nos: linux x86_64\ntime: 1\nthread: main\npanic: index 3 of 2\nat: a:1:2\n",
       "index 3 of 2"},
      {"app: talvor-desktop\nversion: 1.0.0\nos: linux x86_64\ntime: 5\n"
       "panic: the app was killed while: listing cameras\nat: native\n",
       "the app was killed while: listing cameras"},
      {"no such line\nat all\n", "panic"},
      {"", "panic"},
      {"panic: \n", ""},
      {"panic:no space\npanic: second\n", "second"},
      {"Panic: upper\n", "panic"},
      {"app: a\r\npanic: with crlf\r\nat: x\r\n", "with crlf"},
      {"panic: first\npanic: later\n", "first"},
      {"panic: last line without end", "last line without end"},
      {"thread: x panic: in the middle\n", "panic"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(crash_report_fault_message(text), message) << text;
}

class CrashDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fake_.start_error(), "");
    fs::create_directories(folder_.dir());
    base_ = fs::file_time_type::clock::now();
  }
  void TearDown() override { ::unsetenv("TLVR_DEMO"); ::unsetenv("TLVR_CONNECT_URL"); }

  ConnectClient client() const {
    ConnectAgentOptions o;
    o.deadline = std::chrono::seconds(20);
    return connect_http_agent_new(fake_.base_url(), "talvor-desktop", o);
  }
  fs::path plant(const std::string& name, const std::string& text, int age = 0) const {
    const fs::path p = folder_.dir() / name;
    std::ofstream(p, std::ios::binary) << text;
    fs::last_write_time(p, base_ - std::chrono::seconds(age));
    return p;
  }
  static FakeServiceReply refuse() {
    FakeServiceReply r;
    r.status = 503;
    r.body = R"({"error":"busy","code":"BUSY"})";
    return r;
  }

  FakeService fake_;
  test::MarkerFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::file_time_type base_;
};

TEST_F(CrashDeliveryTest, AnAcceptedReportIsSentAsABugAndDeleted) {
  const std::string text =
      "app: talvor-desktop\nversion: 1.0.0\nbuild: -\nos: linux x86_64\ntime: 9\nthread: main\n"
      "panic: boom \"quoted\"\nat: unknown:0:0\n\nbacktrace:\n   0: f\n";
  const auto path = plant("crash-9.log", text);
  EXPECT_TRUE(crash_report_send_file(client(), path));
  EXPECT_FALSE(fs::exists(path));
  const auto items = fake_.feedback();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].dump(), nlohmann::json({{"build_number", nullptr},
                                              {"category", "bug"},
                                              {"diagnostics", text},
                                              {"message", "Crash report: boom \"quoted\""},
                                              {"platform", "linux"},
                                              {"version", "1.0.0"}})
                                 .dump());
}

TEST_F(CrashDeliveryTest, AReportThatIsNotAcceptedStays) {
  const auto path = plant("crash-9.log", "panic: boom\n");
  struct Case {
    const char* name;
    FakeServiceReply reply;
  };
  FakeServiceReply no_id;
  no_id.status = 201;
  no_id.body = R"({"accepted":true})";
  FakeServiceReply hang;
  hang.stall = true;
  for (const auto& [name, reply] : {Case{"error reply", refuse()}, Case{"201 without id", no_id}}) {
    SCOPED_TRACE(name);
    fake_.push_reply(kFeedback, reply);
    EXPECT_FALSE(crash_report_send_file(client(), path));
    EXPECT_TRUE(fs::exists(path));
  }
  fake_.push_reply(kFeedback, hang);
  ConnectAgentOptions quick;
  quick.deadline = std::chrono::milliseconds(300);
  EXPECT_FALSE(crash_report_send_file(connect_http_agent_new(fake_.base_url(), "talvor-desktop", quick), path));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fake_.request_count(), 3u);
}

TEST_F(CrashDeliveryTest, UnreadableOrNonTextReportsAreNeverSent) {
  const auto bad = plant("crash-1.log", "panic: \xff\xfe\n");
  EXPECT_FALSE(crash_report_send_file(client(), bad));
  EXPECT_FALSE(crash_report_send_file(client(), folder_.dir() / "missing.log"));
  fs::create_directory(folder_.dir() / "folder.log");
  EXPECT_FALSE(crash_report_send_file(client(), folder_.dir() / "folder.log"));
  EXPECT_TRUE(fs::exists(bad));
  EXPECT_EQ(fake_.request_count(), 0u);
}

TEST_F(CrashDeliveryTest, PendingReportsGoOldestFirstAndStopAtTheFirstRefusal) {
  plant("crash-3.log", "panic: newest\n", 10);
  plant("crash-1.log", "panic: oldest\n", 30);
  plant("crash-2-native.log", "panic: the app was killed while: listing cameras\n", 20);
  plant("in-progress-1-0.txt", "listing cameras", 40);

  fake_.push_reply(kFeedback, refuse());
  crash_reports_send_pending(client());
  auto log = fake_.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].body.find("Crash report: oldest"), std::string::npos);
  EXPECT_EQ(crash_logs_list_sorted(folder_.dir()).size(), 3u);

  crash_reports_send_pending(client());
  const auto items = fake_.feedback();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["message"], "Crash report: oldest");
  EXPECT_EQ(items[1]["message"], "Crash report: the app was killed while: listing cameras");
  EXPECT_EQ(items[2]["message"], "Crash report: newest");
  EXPECT_TRUE(crash_logs_list_sorted(folder_.dir()).empty());
  EXPECT_TRUE(fs::exists(folder_.dir() / "in-progress-1-0.txt"));
}

TEST_F(CrashDeliveryTest, ANonTextOldestReportHoldsUpTheRest) {
  plant("crash-1.log", "panic: \xff\n", 30);
  plant("crash-2.log", "panic: fine\n", 20);
  crash_reports_send_pending(client());
  crash_reports_send_pending(client());
  EXPECT_EQ(fake_.request_count(), 0u);
  EXPECT_EQ(crash_logs_list_sorted(folder_.dir()).size(), 2u);
}

TEST_F(CrashDeliveryTest, TheUploaderUsesTheEnvironmentsService) {
  ::setenv("TLVR_CONNECT_URL", fake_.base_url().c_str(), 1);
  const auto path = plant("crash-5.log", "panic: now\n");
  crash_report_upload_now(path);
  EXPECT_FALSE(fs::exists(path));
  ASSERT_EQ(fake_.feedback().size(), 1u);
  EXPECT_EQ(fake_.feedback()[0]["message"], "Crash report: now");
}

TEST_F(CrashDeliveryTest, ThePendingThreadStartsOnlyWhenSendingIsAllowedOutsideTheDemo) {
  plant("crash-1.log", "panic: pending\n");
  auto shared = std::make_shared<const ConnectClient>(client());
  EXPECT_FALSE(crash_reports_pending_start(shared, false));
  ::setenv("TLVR_DEMO", "", 1);  // an empty value counts as set
  EXPECT_TRUE(connect_demo_mode());
  EXPECT_FALSE(crash_reports_pending_start(shared, true));
  ::setenv("TLVR_DEMO", "update,\xff", 1);  // not text: as if absent
  EXPECT_FALSE(connect_demo_mode());
  ASSERT_TRUE(crash_reports_pending_start(shared, true));
  ASSERT_TRUE(fake_.wait_for([&] { return fake_.feedback().size() == 1; }));
  // Only the started thread posted.
  EXPECT_EQ(fake_.request_count(), 1u);
  EXPECT_EQ(fake_.feedback()[0]["message"], "Crash report: pending");
  ASSERT_TRUE(fake_.wait_for([&] { return !fs::exists(folder_.dir() / "crash-1.log"); }));
}

}  // namespace
}  // namespace talvor
