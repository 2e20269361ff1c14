// The update flow in the window: check results and their transitions, the
// scheduler, "Later" and "OK", and the installation through the shell with
// the fake maker's service, a recording opener and a temporary folder.
#include <gmock/gmock.h>

#include <QCryptographicHash>
#include <QTimer>
#include <atomic>
#include <filesystem>

#include "fake_service.h"
#include "kernel_machine.h"
#include "main/update_flow.h"
#include "shell_rig.h"

namespace fs = std::filesystem;

namespace talvor {
namespace {

using namespace std::chrono_literals;
using test::FakeService;
using test::pump_until;
using test::ScopedEnv;
using test::ShellRig;
using test::TempDir;

constexpr const char* kUpdates = "/api/v1/apps/talvor-desktop/updates/linux";
// The machine as the kernel names it.
const std::string kArch = "&arch=" + test::kernel_machine();

Update offered(const std::string& version, bool required = false) {
  Update u;
  u.version = version;
  u.build_number = 130;
  u.name = "Spring";
  u.required = required;
  u.changelog = {{version, std::nullopt, " Faster start "}, {"1.1.0", std::nullopt, "  "}};
  u.kind = "file";
  return u;
}

// One transition after another on a window's AppState and a pair of shared.
struct Flow {
  AppState& s;
  UpdateSlots shared;
  void manual(const UpdateCheckResult& r) { update_check_apply_result(s, shared, r, true); }
  void automatic(const UpdateCheckResult& r) { update_check_apply_result(s, shared, r, false); }
  void later() { cb_update_later(s, shared); }
  void shows(int state, bool visible = true) {
    s.set_update_state(state);
    s.set_update_sheet_visible(visible);
  }
};

TEST(UpdateResult, Transitions) {
  const ApiError transport = ApiError::transport("Could not resolve host");
  struct Case {
    const char* name;
    std::function<void(Flow&)> steps;
    int state;
    bool visible;
    QString message;
    std::optional<std::string> pending;  // version in the offered-update slot
    std::optional<std::string> deferred;
  };
  const std::vector<Case> cases = {
      {"A: no update, sheet closed",
       [](Flow& f) { f.automatic(UpdateNone{}); },
       0,
       false,
       "",
       {},
       {}},
      {"A: error while an earlier manual check shows 5",
       [&](Flow& f) {
         f.shows(5);
         f.automatic(transport);
       },
       5,
       true,
       "",
       {},
       {}},
      {"M: no update", [](Flow& f) { f.manual(UpdateNone{}); }, 5, false, "", {}, {}},
      {"M: service unreachable",
       [&](Flow& f) { f.manual(transport); },
       6,
       false,
       QString::fromStdString(api_error_text(transport)),
       {},
       {}},
      {"M: error reply",
       [](Flow& f) {
         f.manual(ApiError{ApiError::Api{"UNKNOWN", "HTTP 503", 503}});
       },
       6,
       false,
       "HTTP 503",
       {},
       {}},
      {"M: unreadable reply",
       [](Flow& f) { f.manual(ApiError::other("missing field `kind`")); },
       6,
       false,
       "Something went wrong. Try again.",
       {},
       {}},
      {"A: an update opens the sheet and clears the message",
       [](Flow& f) {
         f.s.set_update_message("old");
         f.automatic(offered("1.2.0"));
       },
       2,
       true,
       "",
       "1.2.0",
       {}},
      {"Later, then A offers the same version: nothing",
       [](Flow& f) {
         f.automatic(offered("1.2.0"));
         f.later();
         f.automatic(offered("1.2.0"));
       },
       2, false, "", "1.2.0", "1.2.0"},
      {"Later, then M offers it again",
       [](Flow& f) {
         f.automatic(offered("1.2.0"));
         f.later();
         f.manual(offered("1.2.0"));
       },
       2, true, "", "1.2.0", "1.2.0"},
      {"Later, then A offers a newer version",
       [](Flow& f) {
         f.automatic(offered("1.2.0"));
         f.later();
         f.automatic(offered("1.2.1"));
       },
       2, true, "", "1.2.1", "1.2.0"},
      {"Later, then A offers the deferred version as required",
       [](Flow& f) {
         f.automatic(offered("1.2.0"));
         f.later();
         f.automatic(offered("1.2.0", true));
       },
       2, true, "", "1.2.0", "1.2.0"},
      {"Later on a required update: nothing",
       [](Flow& f) {
         f.automatic(offered("1.2.0", true));
         f.later();
       },
       2,
       true,
       "",
       "1.2.0",
       {}},
      {"installing: Later does nothing, updates are dropped",
       [](Flow& f) {
         f.automatic(offered("1.2.0"));
         f.shows(3);
         f.later();
         f.automatic(offered("1.2.1"));
         f.manual(offered("1.2.2"));
       },
       3,
       true,
       "",
       "1.2.0",
       {}},
      {"install failed: OK hides and keeps the state",
       [](Flow& f) {
         f.shows(6);
         f.later();
       },
       6,
       false,
       "",
       {},
       {}},
      {"Later in state 2 with nothing offered empties the deferred version",
       [](Flow& f) {
         f.shared.deferred->value = "0.9";
         f.shows(2);
         f.later();
       },
       2,
       false,
       "",
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRig rig;
    rig.env["TLVR_DEMO"] = "";
    rig.start();
    Flow flow{rig.state(), {}};
    c.steps(flow);
    AppState& s = rig.state();
    EXPECT_EQ(s.update_state(), c.state);
    EXPECT_EQ(s.update_sheet_visible(), c.visible);
    EXPECT_EQ(s.update_message(), c.message);
    const auto& pending = flow.shared.pending->value;
    EXPECT_EQ(pending ? std::optional<std::string>(pending->version) : std::nullopt, c.pending);
    EXPECT_EQ(flow.shared.deferred->value, c.deferred);
  }
}

TEST(UpdateResult, ShownUpdateSetsTitleNotesAndRequired) {
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  rig.start();
  Flow flow{rig.state(), {}};
  flow.manual(offered("1.2.0", true));
  EXPECT_EQ(rig.state().update_title(), QStringLiteral("Version 1.2.0 (build 130) · Spring"));
  EXPECT_EQ(rig.state().update_notes(), QStringLiteral("1.2.0: Faster start"));
  EXPECT_TRUE(rig.state().update_required());
  Update plain = offered("1.3.0");
  plain.name.reset();
  plain.changelog.clear();
  plain.notes = " own notes ";
  flow.manual(plain);
  EXPECT_EQ(rig.state().update_title(), QStringLiteral("Version 1.3.0 (build 130)"));
  EXPECT_EQ(rig.state().update_notes(), QStringLiteral(" own notes "));
  EXPECT_FALSE(rig.state().update_required());
}

std::string sha256_hex(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// A normal start against the fake service, with the download in a
// temporary folder of its own.
class ShellUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fake_.start_error(), "");
    fake_.add_download("/dl/talvor_1.2.0_amd64.deb", blob_);
    // No automatic check unless a test asks for one.
    platform_.scheduler.sleep = [](std::chrono::milliseconds) { return false; };
  }
  void start(std::shared_ptr<ShellOpener> opener = nullptr) {
    AppPlatform p = rig_.platform();
    p.update = platform_;
    if (opener) p.opener = std::move(opener);
    auto setup = app_setup(std::move(p));
    ASSERT_TRUE(setup.ok()) << setup.error();
    rig_.shell = std::move(setup.value());
  }
  AppState& state() { return rig_.state(); }
  std::string reply(const std::string& members) const {
    return R"({"update_available":true,"version":"1.2.0","name":"Spring","build_number":130,"channel":"stable",)"
           R"("required":false,"published_at":1,"changelog":[],)" +
           members + "}";
  }
  std::string file_reply(const std::string& sha256) const {
    return reply(R"("kind":"file","size":)" + std::to_string(blob_.size()) + R"(,"sha256":")" +
                 sha256 + R"(","download_url":")" + fake_.base_url() + R"(/dl/talvor_1.2.0_amd64.deb")");
  }
  // The menu's "Check for Updates…" until the offer is shown.
  void check_until_offered() {
    state().update_check();
    EXPECT_EQ(state().update_state(), 1);
    EXPECT_TRUE(state().update_sheet_visible());
    ASSERT_TRUE(pump_until([&] { return state().update_state() == 2; }));
  }
  fs::path download_folder() const { return tmp_.path() / "talvor-update"; }

  const std::string blob_ = std::string(200 * 1024, 'x') + "end";
  FakeService fake_;
  TempDir tmp_;
  ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
  ScopedEnv url_{"TLVR_CONNECT_URL", fake_.base_url()};
  ShellRig rig_;
  UpdatePlatform platform_;
};

TEST_F(ShellUpdateTest, ManualCheckShowsCheckingThenItsOutcome) {
  start();
  state().set_update_message("old");
  state().update_check();
  EXPECT_EQ(state().update_state(), 1);
  EXPECT_EQ(state().update_message(), QString());
  EXPECT_TRUE(state().update_sheet_visible());
  ASSERT_TRUE(pump_until([&] { return state().update_state() == 5; }));
  ASSERT_EQ(fake_.requests().size(), 1u);
  EXPECT_EQ(fake_.requests()[0].target,
            std::string(kUpdates) + "?current=1.0.0" + kArch + "&build=118");

  test::FakeServiceReply refused;
  refused.status = 503;
  fake_.push_reply(kUpdates, refused);
  state().update_check();
  ASSERT_TRUE(pump_until([&] { return state().update_state() == 6; }));
  EXPECT_EQ(state().update_message(), QStringLiteral("HTTP 503"));

  // "OK" hides the sheet and keeps the state.
  state().update_later();
  EXPECT_FALSE(state().update_sheet_visible());
  EXPECT_EQ(state().update_state(), 6);
}

TEST_F(ShellUpdateTest, SchedulerChecksAtStartAndItsOfferOpensTheSheet) {
  fake_.set_update_reply(file_reply(sha256_hex(blob_)));
  platform_.scheduler.first_delay = 0ms;
  std::atomic<int> waits{0};
  platform_.scheduler.sleep = [&](std::chrono::milliseconds) { return waits++ == 0; };
  start();
  ASSERT_TRUE(pump_until([&] { return state().update_sheet_visible(); }));
  EXPECT_EQ(state().update_state(), 2);
  EXPECT_EQ(state().update_title(), QStringLiteral("Version 1.2.0 (build 130) · Spring"));
  ASSERT_EQ(fake_.requests().size(), 1u);
  EXPECT_EQ(fake_.requests()[0].target,
            std::string(kUpdates) + "?current=1.0.0" + kArch + "&build=118");
  state().update_later();
  EXPECT_FALSE(state().update_sheet_visible());
}

TEST_F(ShellUpdateTest, InstallDownloadsStartsTheInstallerAndQuits) {
  fake_.set_update_reply(file_reply(sha256_hex(blob_)));
  start();
  check_until_offered();
  std::vector<float> progress;
  QObject::connect(&state(), &AppState::update_progressChanged,
                   [&] { progress.push_back(state().update_progress()); });
  state().set_update_message("old");
  state().set_update_progress(0.5f);
  progress.clear();

  state().update_install_pressed();
  EXPECT_EQ(state().update_state(), 3);
  EXPECT_EQ(state().update_progress(), 0.0f);
  EXPECT_EQ(state().update_message(), QString());
  progress.clear();

  // The installer's start ends the event loop as closing the window does.
  bool gave_up = false;
  QTimer::singleShot(60s, [&] {
    gave_up = true;
    QCoreApplication::quit();
  });
  EXPECT_EQ(app_run(*rig_.shell), 0);
  EXPECT_FALSE(gave_up) << "the event loop was not asked to quit";

  const fs::path installer = download_folder() / "Talvor-1.2.0.deb";
  EXPECT_THAT(rig_.opener->launched(), ::testing::ElementsAre(installer.string()));
  EXPECT_TRUE(rig_.opener->opened().empty());
  EXPECT_EQ(test::read_text(installer), blob_);
  EXPECT_FALSE(fs::exists(download_folder() / "Talvor-1.2.0.part"));
  ASSERT_FALSE(progress.empty());
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]);
  EXPECT_EQ(progress.back(), 1.0f);
}

// An xdg-open first on PATH that finds no program for anything; it keeps
// what it was asked to open.
struct HelplessXdgOpen {
  HelplessXdgOpen() {
    test::write_text(bin.path() / "xdg-open",
                     "#!/bin/sh\nprintf '%s' \"$1\" > '" + asked.string() + "'\nexit 3\n");
    fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
  }
  TempDir bin;
  const fs::path asked = bin.path() / "asked";
  ScopedEnv path{"PATH", bin.path().string() + ":/usr/bin:/bin"};
};

TEST_F(ShellUpdateTest, InstallerTheDesktopCannotOpenLeavesTheProgramRunningWithTheFile) {
  // The real opener, with an xdg-open that finds no program for the file.
  HelplessXdgOpen xdg;
  const fs::path& asked = xdg.asked;
  fake_.set_update_reply(file_reply(sha256_hex(blob_)));
  start(shell_opener_xdg(nullptr, 60s));
  check_until_offered();
  state().update_install_pressed();
  EXPECT_EQ(state().update_state(), 3);

  // The loop runs on until the outcome shows; the installer's start would
  // have ended it first. The window goes with the loop: read it here.
  bool shown = false, gave_up = false, visible = false;
  int outcome = 0;
  std::string message;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (state().update_state() == 3) return;
    shown = true;
    outcome = state().update_state();
    message = state().update_message().toStdString();
    visible = state().update_sheet_visible();
    QCoreApplication::quit();
  });
  poll.start(10);
  QTimer::singleShot(60s, [&] {
    gave_up = true;
    QCoreApplication::quit();
  });
  EXPECT_EQ(app_run(*rig_.shell), 0);
  EXPECT_FALSE(gave_up);
  ASSERT_TRUE(shown) << "the event loop was asked to quit";

  const fs::path installer = download_folder() / "Talvor-1.2.0.deb";
  EXPECT_EQ(outcome, 6);
  EXPECT_EQ(message,
            "Could not start the installer: xdg-open failed with exit status 3 (no program to open it was "
            "found)");
  EXPECT_TRUE(visible);
  EXPECT_EQ(test::read_text(asked), installer.string());
  EXPECT_EQ(test::read_text(installer), blob_) << "the verified file stays";
}

TEST_F(ShellUpdateTest, StorePageTheDesktopCannotOpenIsAProblem) {
  // The real opener, with an xdg-open that finds no browser.
  HelplessXdgOpen xdg;
  fake_.set_update_reply(reply(R"("kind":"store","download_url":"https://store.example.test/talvor")"));
  start(shell_opener_xdg(nullptr, 60s));
  check_until_offered();
  state().update_install_pressed();
  ASSERT_TRUE(pump_until([&] { return state().update_state() != 3; }));
  EXPECT_EQ(state().update_state(), 6);
  EXPECT_EQ(state().update_message().toStdString(),
            "xdg-open failed with exit status 3 (no program to open it was found)");
  EXPECT_EQ(test::read_text(xdg.asked), "https://store.example.test/talvor");
}

TEST_F(ShellUpdateTest, InstallOutcomesShownInTheSheet) {
  struct Case {
    const char* name;
    std::string reply;
    int state;
    std::string message;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"checksum mismatch", file_reply(sha256_hex("other")), 6,
       "The downloaded file does not match its checksum, so it was discarded.", false},
      {"no checksum",
       reply(R"("kind":"file","download_url":")" + fake_.base_url() + R"(/dl/talvor_1.2.0_amd64.deb")"), 6,
       "The update has no checksum, so it cannot be verified.", false},
      {"store page", reply(R"("kind":"store","download_url":"https://store.example.test/talvor")"),
       4, "The store page opened.", true},
      {"browser over http",
       reply(R"("kind":"zip","download_url":"http://example.test/talvor.zip")"), 6,
       "The update's address is not a secure (https) address, so it was not opened.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.set_update_reply(c.reply);
    ShellRig rig;
    AppPlatform p = rig.platform();
    p.update = platform_;
    auto setup = app_setup(std::move(p));
    ASSERT_TRUE(setup.ok());
    rig.shell = std::move(setup.value());
    AppState& s = rig.state();
    s.update_check();
    ASSERT_TRUE(pump_until([&] { return s.update_state() == 2; }));
    s.update_install_pressed();
    EXPECT_EQ(s.update_state(), 3);
    ASSERT_TRUE(pump_until([&] { return s.update_state() != 3; }));
    EXPECT_EQ(s.update_state(), c.state);
    EXPECT_EQ(s.update_message().toStdString(), c.message);
    EXPECT_EQ(rig.opener->opened().size(), c.opened ? 1u : 0u);
    EXPECT_TRUE(rig.opener->launched().empty());
    EXPECT_FALSE(fs::exists(download_folder() / "Talvor-1.2.0.part"));
  }
}

TEST_F(ShellUpdateTest, InstallWithNothingOfferedChangesNothing) {
  start();
  state().set_update_progress(0.5f);
  state().update_install_pressed();
  EXPECT_EQ(state().update_state(), 0);
  EXPECT_EQ(state().update_progress(), 0.5f);
  EXPECT_EQ(fake_.request_count(), 0u);
}

TEST_F(ShellUpdateTest, DemoModeHasNoUpdateMachinery) {
  std::atomic<bool> demo_scheduler{false};
  {
    ShellRig demo;
    demo.env["TLVR_DEMO"] = "update";
    AppPlatform p = demo.platform();
    p.update.scheduler.first_delay = 0ms;
    p.update.scheduler.sleep = [&](std::chrono::milliseconds) { return !(demo_scheduler = true); };
    auto setup = app_setup(std::move(p));
    ASSERT_TRUE(setup.ok());
    demo.shell = std::move(setup.value());
    AppState& s = demo.state();
    ASSERT_EQ(s.update_state(), 2);
    s.update_later();
    s.update_install_pressed();
    s.update_check();
    EXPECT_EQ(s.update_state(), 2) << "no handler answers";
    EXPECT_TRUE(s.update_sheet_visible());
    EXPECT_EQ(s.update_message(), QString());
  }
  // A normal start's scheduler runs; the demo's, set up earlier, never did.
  std::atomic<bool> normal_scheduler{false};
  platform_.scheduler.sleep = [&](std::chrono::milliseconds) { return !(normal_scheduler = true); };
  start();
  ASSERT_TRUE(test::wait_until([&] { return normal_scheduler.load(); }, 30s));
  EXPECT_FALSE(demo_scheduler);
  EXPECT_EQ(fake_.request_count(), 0u);
}

}  // namespace
}  // namespace talvor
