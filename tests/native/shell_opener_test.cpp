#include "native/shell_opener.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "../settings/settings_test_util.h"

namespace talvor {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::write_text;

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stand-in xdg-open first on PATH: each run writes its argument count and
// arguments, one a line, into a file of its own, then runs `last_line`
// (by default it exits with `exit_code`).
class StandIn {
 public:
  explicit StandIn(int exit_code = 0) : StandIn("exit " + std::to_string(exit_code)) {}
  explicit StandIn(const std::string& last_line) {
    const auto script = bin_.path() / "xdg-open";
    write_text(
        script,
        "#!/bin/sh\n"
        "out='" +
            calls_.path().string() +
            "'\n"
            "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out/.$$\"\n"
            "mv \"$out/.$$\" \"$out/call-$$\"\n" +
            last_line + "\n");
    chmod(script.c_str(), 0755);
  }
  // What each finished run received, waiting (bounded) until there are `n`.
  std::vector<std::string> calls(std::size_t n) const {
    const auto until = std::chrono::steady_clock::now() + 30s;
    std::vector<std::string> found;
    while (std::chrono::steady_clock::now() < until) {
      found.clear();
      for (const auto& e : std::filesystem::directory_iterator(calls_.path())) {
        if (e.path().filename().string().starts_with("call-")) found.push_back(read_all(e.path()));
      }
      if (found.size() >= n) break;
      std::this_thread::sleep_for(10ms);
    }
    return found;
  }

 private:
  TempDir bin_;
  TempDir calls_;

 public:
  ScopedEnv path{"PATH", bin_.path().string() + ":/usr/bin:/bin"};
};

// Log lines, waited for.
class LogInbox {
 public:
  ShellOpenerLog sink() {
    return [this](const std::string& line) {
      std::lock_guard lk(mu_);
      lines_.push_back(line);
      cv_.notify_all();
    };
  }
  std::vector<std::string> wait_for(std::size_t n) {
    std::unique_lock lk(mu_);
    cv_.wait_for(lk, 30s, [&] { return lines_.size() >= n; });
    return lines_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
};

TEST(ShellOpenerTest, AddressWithSemicolonsAndSpacesReachesXdgOpenAsOneArgument) {
  StandIn stand_in;
  auto opener = shell_opener_xdg();
  const std::string address = "https://example.com/a b;touch pwned; $(id) `id` 'q'";
  ASSERT_TRUE(opener->open(address).ok());
  EXPECT_THAT(stand_in.calls(1), ElementsAre("1\n" + address + "\n"));
}

TEST(ShellOpenerTest, LaunchedFileReachesXdgOpenAsItsOneArgument) {
  StandIn stand_in;
  ASSERT_TRUE(shell_opener_xdg()->launch("/tmp/talvor-update/Talvor-1.2.0.exe").ok());
  EXPECT_THAT(stand_in.calls(1), ElementsAre("1\n/tmp/talvor-update/Talvor-1.2.0.exe\n"));
}

TEST(ShellOpenerTest, LaunchAndConfirmedOpenSucceedOnlyWhenXdgOpenExitsWithZero) {
  struct Case {
    std::string last_line;
    std::string error;  // empty: success
  };
  const std::vector<Case> cases = {
      {"exit 0", ""},
      {"exit 3", "xdg-open failed with exit status 3 (no program to open it was found)"},
      {"exit 4", "xdg-open failed with exit status 4 (the program that opens it failed)"},
      {"exit 9", "xdg-open failed with exit status 9"},
      {"kill -TERM $$", "xdg-open ended by signal 15"},
  };
  const std::string file = "/tmp/talvor-update/Talvor-1.2.0.deb";
  const std::string page = "https://store.example.test/talvor";
  for (const Case& c : cases) {
    for (bool launch : {true, false}) {
      SCOPED_TRACE(c.last_line + (launch ? " launch" : " open_confirmed"));
      StandIn stand_in(c.last_line);
      // It ends long before this; the wait ends with it.
      auto opener = shell_opener_xdg(nullptr, 60s);
      const Result<void> r = launch ? opener->launch(file) : opener->open_confirmed(page);
      EXPECT_EQ(r.ok() ? std::string() : r.error(), c.error);
      EXPECT_THAT(stand_in.calls(1), ElementsAre("1\n" + (launch ? file : page) + "\n"));
    }
  }
}

TEST(ShellOpenerTest, StillRunningAfterTheLimitKeepsRunningAndFailsOnlyALaunch) {
  // A browser started in the foreground keeps xdg-open running: the page is
  // open, while an installer's start is not confirmed.
  for (bool launch : {true, false}) {
    SCOPED_TRACE(launch ? "launch" : "open_confirmed");
    TempDir gate;
    const auto release = gate.path() / "release";
    const auto finished = gate.path() / "finished";
    StandIn stand_in("while [ ! -e '" + release.string() + "' ]; do sleep 0.02; done; touch '" +
                     finished.string() + "'");
    auto opener = shell_opener_xdg(nullptr, 300ms);
    const Result<void> r =
        launch ? opener->launch("/tmp/Talvor-1.2.0.deb") : opener->open_confirmed("https://example.com");
    EXPECT_EQ(r.ok() ? std::string() : r.error(),
              launch ? "xdg-open had not finished after 0.3 seconds" : "");
    EXPECT_FALSE(std::filesystem::exists(finished)) << "it was not stopped, only left to run";
    write_text(release, "");
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(finished) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(std::filesystem::exists(finished));
  }
}

TEST(ShellOpenerTest, WindowsSettingsPagesAndUnsafeTargetsNeverStartXdgOpen) {
  StandIn stand_in;
  LogInbox log;
  auto opener = shell_opener_xdg(log.sink());
  EXPECT_TRUE(opener->open("ms-settings:privacy-webcam").ok());
  EXPECT_THAT(log.wait_for(1), ElementsAre(HasSubstr("ms-settings:privacy-webcam")));
  for (const std::string& refused :
       {std::string(), std::string("--help"), std::string("-x"), std::string("https://a\0b", 11)}) {
    EXPECT_FALSE(opener->open(refused).ok()) << refused;
  }
  // Only this one runs the handler (an earlier start would most likely have
  // finished first).
  ASSERT_TRUE(opener->open("/tmp/file name.zip").ok());
  EXPECT_THAT(stand_in.calls(1), ElementsAre("1\n/tmp/file name.zip\n"));
  // A file to start is held to the same rules.
  for (const std::string& refused : {std::string(), std::string("-x"), std::string("/tmp/a\0b", 8)}) {
    EXPECT_FALSE(opener->launch(refused).ok()) << refused;
  }
  EXPECT_EQ(stand_in.calls(1).size(), 1u);
}

TEST(ShellOpenerTest, FailuresOfTheHandlerAreLoggedAndAMissingOneIsAnError) {
  {
    StandIn stand_in(3);
    LogInbox log;
    auto opener = shell_opener_xdg(log.sink());
    ASSERT_TRUE(opener->open("https://example.com").ok());
    EXPECT_THAT(log.wait_for(1), ElementsAre("[open] xdg-open failed with exit status 3 (no program to "
                                             "open it was found)\n"));
  }
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  for (bool launch : {false, true}) {
    const Result<void> r =
        launch ? shell_opener_xdg()->launch("/tmp/Talvor-1.2.0.deb") : shell_opener_xdg()->open("https://example.com");
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error(), HasSubstr("xdg-open could not be started"));
  }
}

TEST(ShellOpenerTest, RecordingDoubleRecordsEveryTargetAlsoWhenFailing) {
  RecordingShellOpener opener;
  EXPECT_TRUE(opener.open("https://a.example").ok());
  opener.fail_with("no browser");
  const Result<void> r = opener.open("ms-settings:privacy-webcam");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "no browser");
  EXPECT_THAT(opener.opened(), ElementsAre("https://a.example", "ms-settings:privacy-webcam"));
  EXPECT_FALSE(opener.launch("/tmp/a.exe").ok());
  EXPECT_THAT(opener.launched(), ElementsAre("/tmp/a.exe"));
  EXPECT_THAT(opener.opened(), ElementsAre("https://a.example", "ms-settings:privacy-webcam"));
}

}  // namespace
}  // namespace talvor
