// The controller buttons against the fake X-Plane on loopback, over the web
// API and over UDP.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_xplane.h"
#include "mapping/controller.h"
#include "mapping/sim_link_access.h"

namespace talvor {
namespace {

using test::FakeXPlane;

enum class Transport { WebApi, Udp };

class ControllerPeer : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    ASSERT_EQ(fake.start_error(), "");
    XPlaneLink link = xplane_link_new();
    xplane_link_set_address(link, "127.0.0.1", std::to_string(fake.http_port()));
    xplane_link_set_udp_port(link, std::to_string(fake.udp_port()));
    link.api_version->set("v2");
    link.custom_connection->store(true);
    link.udp_active->store(GetParam() == Transport::Udp);
    ctx = sim_context_new(link);
    sim = sim_link_access(ctx);
    sinks.run_action = [this](AppAction kind, std::uint64_t) { actions.push_back(kind); };
    sinks.mappings_changed = [this] { ++mappings_changed; };
    sinks.status = [this](const std::string& text) { statuses.push_back(text); };
  }

  void set_button(int n, int value) {
    nlohmann::json buttons = fake.value(kJoystickButtonArray);
    buttons[static_cast<std::size_t>(n)] = value;
    fake.set_value(kJoystickButtonArray, buttons);
  }
  void pass() { controller_worker_pass(state, local, *sim, sinks); }
  // Passes until `done` holds; over UDP a changed value arrives with the next
  // subscription update.
  template <class F>
  bool pass_until(F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pass();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  std::size_t button_reads() {
    std::size_t n = 0;
    for (const auto& r : fake.http_log()) n += r.target.find("/datarefs") != std::string::npos;
    for (const auto& p : fake.udp_log()) n += p.kind == "RREF" && p.name.find("joystick") != std::string::npos;
    return n;
  }

  FakeXPlane fake;
  SimContextPtr ctx;
  std::shared_ptr<SimAccess> sim;
  ControllerState state{actions_table_build()};
  ControllerWorkerLocal local;
  ControllerSinks sinks;
  std::vector<AppAction> actions;
  std::vector<std::string> statuses;
  int mappings_changed = 0;
};

INSTANTIATE_TEST_SUITE_P(Transports, ControllerPeer, ::testing::Values(Transport::WebApi, Transport::Udp),
                         [](const auto& info) { return info.param == Transport::Udp ? "Udp" : "WebApi"; });

TEST_P(ControllerPeer, HeldButtonRunsItsActionOncePerPress) {
  state.mappings = {{"tracker.recenter", 5}};
  set_button(5, 1);
  ASSERT_TRUE(pass_until([&] { return actions.size() == 1; }));
  for (int i = 0; i < 10; ++i) pass();
  EXPECT_EQ(actions.size(), 1u);
  set_button(5, 0);
  ASSERT_TRUE(pass_until([&] { return local.held.empty(); }));
  set_button(5, 1);
  ASSERT_TRUE(pass_until([&] { return actions.size() == 2; }));
  EXPECT_EQ(actions, (std::vector<AppAction>{AppAction::Recenter, AppAction::Recenter}));
}

TEST_P(ControllerPeer, DisabledReadsNoButtons) {
  state.mappings = {{"tracker.recenter", 5}};
  state.enabled = false;
  set_button(5, 1);
  for (int i = 0; i < 5; ++i) pass();
  EXPECT_EQ(button_reads(), 0u);
  EXPECT_TRUE(actions.empty());
}

TEST_P(ControllerPeer, LearningAssignsTheFirstPressedButtonAndRunsNothing) {
  state.mappings = {{"tracker.recenter", 12}};
  state.learning_id = "tracker.rebase";
  set_button(12, 1);
  set_button(14, 1);
  ASSERT_TRUE(pass_until([&] { return mappings_changed == 1; }));
  EXPECT_EQ(state.mappings, (std::vector<ButtonMapping>{{"tracker.rebase", 12}}));
  EXPECT_TRUE(actions.empty());
}

TEST_P(ControllerPeer, SimulatorCommandIsSentExactlyOnce) {
  state.mappings = {{"sim.togglePause", 3}};
  set_button(3, 1);
  ASSERT_TRUE(pass_until([&] { return !fake.commands_run().empty(); }));
  for (int i = 0; i < 10; ++i) pass();
  EXPECT_TRUE(fake.wait_for([&] { return fake.commands_run().size() >= 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a second one would show by now
  EXPECT_EQ(fake.commands_run(), std::vector<std::string>{"sim/operation/pause_toggle"});
  EXPECT_TRUE(statuses.empty());
}

TEST_P(ControllerPeer, RefusedCommandBecomesTheStatusText) {
  if (GetParam() == Transport::Udp) GTEST_SKIP() << "UDP commands have no answer";
  fake.refuse_command("sim/operation/pause_toggle", 500, "paused elsewhere");
  state.mappings = {{"sim.togglePause", 3}};
  set_button(3, 1);
  ASSERT_TRUE(pass_until([&] { return !statuses.empty(); }));
  EXPECT_NE(statuses[0].find("paused elsewhere"), std::string::npos) << statuses[0];
}

TEST_P(ControllerPeer, SimulatorGoneReadsNothingAndRunsNothing) {
  state.mappings = {{"tracker.recenter", 5}};
  set_button(5, 1);
  fake.stop();
  for (int i = 0; i < 3; ++i) pass();
  EXPECT_TRUE(actions.empty());
  EXPECT_TRUE(statuses.empty());
}

}  // namespace
}  // namespace talvor
