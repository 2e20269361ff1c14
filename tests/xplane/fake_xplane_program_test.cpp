// talvor-fake-xplane as people run it: its options, checked before anything
// listens, and the view it starts from.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "../settings/settings_test_util.h"
#include "fake_xplane.h"
#include "xplane/http_client.h"

extern char** environ;

namespace talvor {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The program with `args`, its standard output and error in files of `dir`.
class FakeProgram {
 public:
  FakeProgram(const std::filesystem::path& dir, std::vector<std::string> args)
      : out_(dir / "out.txt"), err_(dir / "err.txt") {
    args.insert(args.begin(), TALVOR_FAKE_XPLANE);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, TALVOR_FAKE_XPLANE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~FakeProgram() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code once it ended within `timeout` (-1 for a signal).
  std::optional<int> exit_code(std::chrono::milliseconds timeout) {
    if (pid_ > 0 && !status_) {
      test::wait_until(
          [&] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
          },
          timeout);
    }
    return status_;
  }
  pid_t pid() const { return pid_; }
  std::string out() const { return test::read_text(out_); }
  std::string err() const { return test::read_text(err_); }

 private:
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

TEST(FakeXPlaneProgram, AMalformedOptionIsAUsageErrorWithStatus2) {
  const std::vector<std::string> cases[] = {
      {"--head", "1,2"},
      {"--head", "1,2,3,"},
      {"--head", "north,0,0"},
      {"--head"},
      {"--http-port", "80x"},
      {"--udp-port", "65536"},
      {"--udp-port", "-1"},
      {"--host", "0.0.0.0"},
      {"--colour"},
  };
  for (const auto& args : cases) {
    const std::string shown = args[0] + (args.size() > 1 ? " " + args[1] : "");
    test::TempDir dir;
    FakeProgram program(dir.path(), args);
    ASSERT_GT(program.pid(), 0);
    EXPECT_EQ(program.exit_code(60s), 2) << shown << "\n" << program.err();
    const std::string err = program.err();
    EXPECT_NE(err.find(args[0]), std::string::npos) << shown << ": names the option\n" << err;
    EXPECT_NE(err.find("usage: talvor-fake-xplane"), std::string::npos) << shown << "\n" << err;
    EXPECT_EQ(program.out(), "") << shown << ": nothing started";
  }
}

TEST(FakeXPlaneProgram, HeadOptionSetsTheViewItStartsFrom) {
  test::TempDir dir;
  FakeProgram program(dir.path(), {"--http-port", "0", "--udp-port", "0", "--head", "0.1,1.25,-0.5,30,-4,2"});
  ASSERT_GT(program.pid(), 0);
  // First line: "web API on 127.0.0.1:P, UDP on 127.0.0.1:U".
  const std::string prefix = "web API on 127.0.0.1:";
  std::string out;
  ASSERT_TRUE(test::wait_until(
      [&] {
        out = program.out();
        return out.rfind(prefix, 0) == 0 && out.find(", UDP on") != std::string::npos;
      },
      60s))
      << out << program.err();
  const std::string port = out.substr(prefix.size(), out.find(',') - prefix.size());
  const std::string base = "http://127.0.0.1:" + port + "/api/v2/datarefs";

  HttpClient client(5000ms);
  const std::pair<const char*, double> expected[] = {{"x", 0.1},    {"y", 1.25}, {"z", -0.5},
                                                     {"psi", 30.0}, {"the", -4}, {"phi", 2}};
  for (const auto& [name, value] : expected) {
    const std::string dataref = std::string("sim/graphics/view/pilots_head_") + name;
    auto found = client.get_ok(base + "?filter[name]=" + dataref + "&fields=id,name");
    ASSERT_TRUE(found.ok()) << found.error();
    const auto id = json::parse(found->body)["data"][0]["id"].get<std::uint64_t>();
    auto r = client.get_ok(base + "/" + std::to_string(id) + "/value");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(json::parse(r->body)["data"], json(double(float(value)))) << dataref;
  }

  ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
  EXPECT_EQ(program.exit_code(60s), 0) << program.err();
}

}  // namespace
}  // namespace talvor
