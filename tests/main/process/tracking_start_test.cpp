// The program as a new user tries it without X-Plane: default settings but
// for the fake simulator's ports, the simulated head, the global Start
// shortcut. The fake keeps the view it starts with, as X-Plane would.
#include <gtest/gtest.h>

#include <set>

#include "fake_xplane.h"
#include "program_rig.h"
#include "settings/config.h"
#include "settings/settings_json.h"

namespace talvor {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const char* const kHeadNames[] = {"psi", "the", "phi", "x", "y", "z"};

std::uint64_t head_id(const test::FakeXPlane& simulator, const char* name) {
  return simulator.dataref_id(std::string("sim/graphics/view/pilots_head_") + name).value_or(0);
}

// The distinct headings of the WebSocket writes that set all six pilot's
// head values, gathered as the frames come.
class HeadWrites {
 public:
  explicit HeadWrites(const test::FakeXPlane& simulator) : simulator_(simulator) {
    for (const char* name : kHeadNames) ids_.push_back(head_id(simulator, name));
  }
  const std::set<double>& headings() {
    const std::vector<std::string> frames = simulator_.ws_frames();
    for (; seen_ < frames.size(); ++seen_) {
      const json m = json::parse(frames[seen_], nullptr, false);
      if (!m.is_object() || m.value("type", "") != "dataref_set_values") continue;
      const json& entries = m["params"]["datarefs"];
      if (!entries.is_array() || entries.size() != ids_.size()) continue;
      bool head = true;
      for (size_t i = 0; i < ids_.size(); ++i) head = head && entries[i].value("id", std::uint64_t{0}) == ids_[i];
      if (head && entries[0]["value"].is_number()) headings_.insert(entries[0]["value"].get<double>());
    }
    return headings_;
  }

 private:
  const test::FakeXPlane& simulator_;
  std::vector<std::uint64_t> ids_;
  size_t seen_ = 0;
  std::set<double> headings_;
};

TEST(ProgramTracking, StartShortcutMovesTheFakeSimulatorsPilotsHeadUntilSigterm) {
  test::FakeXPlane simulator;  // its own starting view: not set here
  ASSERT_EQ(simulator.start_error(), "");

  auto write_settings = [&](const std::filesystem::path& config) {
    Saved saved = settings_defaults();
    saved.xplane_port = std::to_string(simulator.http_port());
    saved.xplane_udp_port = std::to_string(simulator.udp_port());
    std::string text;
    settings_to_json(saved, text);
    test::write_text(config / "settings.json", text);
  };
  test::ProgramRig rig({"TLVR_SIMULATED=1"}, write_settings);
  ASSERT_TRUE(rig.window);

  // The link has reached the fake (it reads the aircraft's name only then),
  // and the shortcuts are grabbed: the start would otherwise find no view,
  // or the key would go to no one.
  ASSERT_TRUE(simulator.wait_for(
      [&] {
        for (const auto& request : simulator.http_log())
          if (request.target.find("acf_ui_name") != std::string::npos) return true;
        return false;
      },
      120s))
      << rig.log();
  ASSERT_TRUE(test::wait_until(
      [&] { return test::x11_key_grabbed_elsewhere(rig.xvfb->display(), "space", test::kX11Control | test::kX11Alt); },
      120s))
      << "Ctrl+Alt+Space is not grabbed\n"
      << rig.log();

  ASSERT_EQ(test::xdotool(rig.xvfb->display(), {"key", "ctrl+alt+space"}), 0);
  // A 3-second countdown, the base view read four times, then the swaying
  // simulated head: several different headings.
  HeadWrites writes(simulator);
  bool cancelled = false;
  ASSERT_TRUE(simulator.wait_for(
      [&] {
        cancelled = rig.log().find("start cancelled") != std::string::npos;
        return cancelled || writes.headings().size() >= 5;
      },
      120s))
      << simulator.ws_frame_count() << " frames\n"
      << rig.log();
  ASSERT_FALSE(cancelled) << rig.log();

  ASSERT_EQ(::kill(rig.program->pid(), SIGTERM), 0);
  const std::optional<int> status = rig.program->wait_for(60s);
  ASSERT_TRUE(status) << "still running after SIGTERM\n" << rig.log();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n" << rig.log();
  const std::filesystem::path crashes = rig.config / "crashes";
  EXPECT_TRUE(!std::filesystem::exists(crashes) || std::filesystem::is_empty(crashes)) << "no crash report";
}

}  // namespace
}  // namespace talvor
