// Crash reporting at start: markers a dead run left become reports before
// anything else, and the reports go to the maker's service as feedback only
// when sending is allowed and demo mode is off.
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "crash/crash_markers.h"
#include "fake_service.h"
#include "kernel_machine.h"
#include "shell_rig.h"

namespace fs = std::filesystem;

namespace talvor {
namespace {

using test::FakeService;
using test::ScopedEnv;
using test::ShellRig;

std::vector<std::string> crash_folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    names.push_back(e.path().filename().string());
  return names;
}

bool has_name_like(const std::vector<std::string>& names, std::string_view prefix,
                   std::string_view suffix) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
    return n.starts_with(prefix) && n.ends_with(suffix);
  });
}

TEST(ShellCrashReports, MarkersOfADeadRunBecomeReportsAtStartAndAreSent) {
  FakeService fake;
  ASSERT_EQ(fake.start_error(), "");
  ScopedEnv url("TLVR_CONNECT_URL", fake.base_url());
  ShellRig rig;
  const fs::path crashes = rig.config() / "crashes";
  fs::create_directories(crashes);
  test::write_text(crashes / "in-progress-4194305-0.txt", "opening camera Desk Cam");
  test::write_text(crashes / "in-progress-4194305-1.txt", "loading the face model\n");

  // The main body runs the window; the loop ends as soon as it starts.
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  EXPECT_EQ(app_main(rig.platform()), 0);

  ASSERT_TRUE(fake.wait_for([&] { return fake.feedback().size() == 2; }))
      << fake.request_count() << " requests";
  std::vector<std::string> messages;
  for (const nlohmann::json& item : fake.feedback()) {
    EXPECT_EQ(item.value("category", ""), "bug");
    const std::string diagnostics = item.value("diagnostics", "");
    EXPECT_NE(diagnostics.find("app: talvor-desktop\nversion: 1.0.0\n" + test::linux_os_line()),
              std::string::npos)
        << diagnostics;
    messages.push_back(item.value("message", ""));
  }
  EXPECT_THAT(messages, ::testing::UnorderedElementsAre(
                            "Crash report: the app was killed while: opening camera Desk Cam",
                            "Crash report: the app was killed while: loading the face model"));
  // Sent reports are deleted; the planted markers were removed at start.
  EXPECT_TRUE(fake.wait_for([&] {
    const auto names = crash_folder_names(crashes);
    return !has_name_like(names, "crash-", ".log") &&
           !has_name_like(names, "in-progress-4194305-", ".txt");
  })) << ::testing::PrintToString(crash_folder_names(crashes));
}

TEST(ShellCrashReports, PendingReportsAreSentOnlyWhenAllowedAndNotInDemoMode) {
  struct Case {
    const char* name;
    bool send_crash_reports;
    std::optional<std::string> demo;          // the shell's own reading of TLVR_DEMO
    std::optional<std::string> process_demo;  // the process environment's TLVR_DEMO
    bool sent;
  };
  const std::vector<Case> cases = {
      {"allowed", true, std::nullopt, std::nullopt, true},
      {"not allowed", false, std::nullopt, std::nullopt, false},
      {"demo", true, "", std::nullopt, false},
      {"demo with words", true, "update,help", std::nullopt, false},
      {"demo in the process environment", true, std::nullopt, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService fake;
    ASSERT_EQ(fake.start_error(), "");
    ScopedEnv url("TLVR_CONNECT_URL", fake.base_url());
    ScopedEnv demo("TLVR_DEMO", c.process_demo);
    ShellRig rig;
    if (c.demo) rig.env["TLVR_DEMO"] = *c.demo;
    Saved saved;
    saved.send_crash_reports = c.send_crash_reports;
    rig.write_settings(saved);
    // The pending reports are read from the folder the main body sets.
    const fs::path crashes = rig.config() / "crashes";
    fs::create_directories(crashes);
    crash_markers_set_folder(crashes);
    const fs::path report = crashes / "crash-100.log";
    test::write_text(
        report,
        "app: talvor-desktop\nversion: 1.0.0\ntime: 100\nthread: main\npanic: boom\nat: a:1:1\n");

    rig.start();
    EXPECT_EQ(rig.shell->sending_pending_reports, c.sent);
    if (c.sent) {
      ASSERT_TRUE(
          fake.wait_for([&] { return fake.feedback().size() == 1 && !fs::exists(report); }));
      EXPECT_EQ(fake.feedback()[0].value("message", ""), "Crash report: boom");
    } else {
      EXPECT_EQ(fake.request_count(), 0u);
      EXPECT_TRUE(fs::exists(report));
    }
  }
}

}  // namespace
}  // namespace talvor
