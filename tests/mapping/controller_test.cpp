#include "mapping/controller.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "fake_app_state.h"
#include "fake_sim_access.h"

namespace talvor {
namespace {

class Controller : public ::testing::Test {
 protected:
  Controller() {
    sinks.run_action = [this](AppAction kind, std::uint64_t index) {
      events.push_back("action " + std::to_string(static_cast<int>(kind)) + "/" + std::to_string(index));
    };
    sinks.mappings_changed = [this] { events.push_back("mappings changed"); };
    sinks.status = [this](const std::string& text) { events.push_back("status " + text); };
  }
  void pass() { controller_worker_pass(state, local, sim, sinks); }
  void map(std::string id, std::int32_t button) { state.mappings.push_back({std::move(id), button}); }
  static std::string button(std::int32_t n) {
    return std::string(kJoystickButtonArray) + "[" + std::to_string(n) + "]";
  }

  ControllerState state{actions_table_build()};
  ControllerWorkerLocal local;
  test::FakeSimAccess sim;
  ControllerSinks sinks;
  std::vector<std::string> events;
};

TEST_F(Controller, HeldButtonRunsOncePerPress) {
  map("tracker.recenter", 5);
  sim.set_button(5, 1);
  for (int i = 0; i < 4; ++i) pass();
  EXPECT_EQ(events, std::vector<std::string>{"action 2/0"});
  sim.set_button(5, 0);
  pass();
  sim.set_button(5, 1);
  pass();
  pass();
  EXPECT_EQ(events, (std::vector<std::string>{"action 2/0", "action 2/0"}));
  EXPECT_EQ(sim.reads().front(), button(5));
}

TEST_F(Controller, SimCommandRunsOnTheWorkerAndFailuresBecomeTheStatus) {
  map("sim.togglePause", 1);
  map("camera.quickview.3", 2);
  sim.set_button(1, 1);
  sim.set_button(2, 1);
  sim.fail_command("sim/view/quick_look_3", "HTTP 404: no such command");
  pass();
  pass();
  EXPECT_EQ(sim.commands(), (std::vector<std::string>{"sim/operation/pause_toggle", "sim/view/quick_look_3"}));
  EXPECT_EQ(events, std::vector<std::string>{"status HTTP 404: no such command"});
}

TEST_F(Controller, DisabledReadsNothingAndEnablingWhileHeldRunsOnce) {
  map("tracker.rebase", 4);
  sim.set_button(4, 1);
  pass();
  ASSERT_EQ(events.size(), 1u);
  state.enabled = false;
  sim.clear_logs();
  pass();
  pass();
  EXPECT_TRUE(sim.reads().empty());
  EXPECT_TRUE(local.held.empty());
  state.enabled = true;
  pass();
  pass();
  EXPECT_EQ(events, (std::vector<std::string>{"action 3/0", "action 3/0"}));
}

TEST_F(Controller, UnknownIdsAreSkippedAndTwoMappingsOfOneButtonBothRun) {
  map("no.such.action", 6);
  map("tracker.recenter", 6);
  map("camera.internal.co-pilot", 6);
  map("tracker.glance.toggle", -3);   // outside the array: never read
  map("tracker.glance.toggle", 5000);
  sim.set_button(6, 1);
  pass();
  EXPECT_EQ(events, (std::vector<std::string>{"action 2/0", "action 11/1"}));
  for (const auto& r : sim.reads()) EXPECT_EQ(r, button(6));
}

TEST_F(Controller, NanCountsAsPressedAndMissingAsReleased) {
  map("tracker.recenter", 9);
  sim.set_button(9, std::numeric_limits<double>::quiet_NaN());
  pass();
  sim.erase(button(9));
  pass();
  sim.set_button(9, -1);
  pass();
  EXPECT_EQ(events, (std::vector<std::string>{"action 2/0", "action 2/0"}));
}

TEST_F(Controller, LearningAssignsTheFirstPressedButtonAndRunsNothing) {
  map("tracker.recenter", 3);
  map("tracker.rebase", 5);
  sim.set_button(3, 1);  // mapped and pressed: must not run while learning
  sim.set_button(7, 1);
  state.learning_id = "tracker.rebase";
  pass();
  // Buttons 1 to 8 are read; the first pressed in order is taken.
  EXPECT_EQ(sim.reads(), (std::vector<std::string>{button(1), button(2), button(3), button(4), button(5),
                                                   button(6), button(7), button(8)}));
  EXPECT_EQ(events, std::vector<std::string>{"mappings changed"});
  EXPECT_TRUE(state.learning_id.empty());
  EXPECT_EQ(state.mappings, (std::vector<ButtonMapping>{{"tracker.rebase", 3}}));
  EXPECT_EQ(local.cursor, 4);
  // Still held when learning ends: nothing runs until it is released and pressed again.
  pass();
  pass();
  EXPECT_EQ(events, std::vector<std::string>{"mappings changed"});
  sim.set_button(3, 0);
  pass();
  sim.set_button(3, 1);
  pass();
  pass();
  EXPECT_EQ(events, (std::vector<std::string>{"mappings changed", "action 3/0"}));
}

TEST_F(Controller, ButtonLearnedForTheSimsPauseDoesNotPauseAtOnce) {
  state.learning_id = "sim.togglePause";
  sim.set_button(2, 1);
  for (int i = 0; i < 5; ++i) pass();
  EXPECT_EQ(state.mappings, (std::vector<ButtonMapping>{{"sim.togglePause", 2}}));
  EXPECT_TRUE(sim.commands().empty());
  sim.set_button(2, 0);
  pass();
  EXPECT_TRUE(sim.commands().empty());
  sim.set_button(2, 1);
  pass();
  pass();
  EXPECT_EQ(sim.commands(), std::vector<std::string>{"sim/operation/pause_toggle"});
}

// The UI changes the learning id while a learning pass waits for its reads:
// the button found goes to the action being learned now, never to the one
// whose learning was cancelled or replaced.
TEST_F(Controller, LearningChangedDuringAPassAssignsNothingStale) {
  struct Case {
    const char* name;
    std::string changed_to;
    std::vector<ButtonMapping> after_pass;
    std::string learning_after_pass;
    std::vector<ButtonMapping> after_next_pass;
  };
  const std::vector<Case> cases{
      {"cancelled", "", {}, "", {}},
      {"another action", "tracker.recenter", {}, "tracker.recenter", {{"tracker.recenter", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerState shared{actions_table_build()};
    ControllerWorkerLocal worker_local;
    test::FakeSimAccess gated;
    std::vector<std::string> changes;
    ControllerSinks worker_sinks;
    worker_sinks.mappings_changed = [&] { changes.push_back("mappings changed"); };
    gated.set_button(3, 1);
    shared.learning_id = "tracker.rebase";
    gated.close_gate();
    std::thread worker([&] { controller_worker_pass(shared, worker_local, gated, worker_sinks); });
    gated.wait_until_a_read_waits();
    {
      std::lock_guard<std::mutex> guard(shared.learning_lock);
      shared.learning_id = c.changed_to;
    }
    gated.open_gate();
    worker.join();
    EXPECT_EQ(shared.mappings, c.after_pass);
    EXPECT_EQ(shared.learning_id, c.learning_after_pass);
    EXPECT_TRUE(changes.empty());
    controller_worker_pass(shared, worker_local, gated, worker_sinks);
    EXPECT_EQ(shared.mappings, c.after_next_pass);
    EXPECT_TRUE(shared.learning_id.empty());
  }
}

// Learning starts while a normal pass waits for its reads: the press that
// comes is for learning and runs nothing.
TEST_F(Controller, LearningStartedDuringANormalPassRunsNothing) {
  map("tracker.recenter", 3);
  sim.set_button(3, 1);
  sim.close_gate();
  std::thread worker([&] { pass(); });
  sim.wait_until_a_read_waits();
  {
    std::lock_guard<std::mutex> guard(state.learning_lock);
    state.learning_id = "tracker.rebase";
  }
  sim.open_gate();
  worker.join();
  EXPECT_TRUE(events.empty());
  pass();
  EXPECT_EQ(events, std::vector<std::string>{"mappings changed"});
  EXPECT_EQ(state.mappings, (std::vector<ButtonMapping>{{"tracker.rebase", 3}}));
}

TEST_F(Controller, LearningFindsButtonSevenInTheFirstPass) {
  sim.set_button(7, 1);
  state.learning_id = "camera.quickview.4";
  pass();
  EXPECT_EQ(state.mappings, (std::vector<ButtonMapping>{{"camera.quickview.4", 7}}));
  EXPECT_EQ(local.cursor, 8);
}

TEST_F(Controller, LearningCursorWrapsAndIsNeverReset) {
  local.cursor = 125;
  state.learning_id = "tracker.toggle";
  pass();
  EXPECT_EQ(sim.reads(), (std::vector<std::string>{button(125), button(126), button(127), button(128), button(1),
                                                   button(2), button(3), button(4)}));
  EXPECT_EQ(local.cursor, 5);
  sim.clear_logs();
  sim.set_button(6, 1);
  sim.set_button(9, 1);
  pass();
  EXPECT_EQ(sim.reads().front(), button(5));
  EXPECT_EQ(local.cursor, 7);  // 6 was the first pressed
  EXPECT_EQ(state.mappings, (std::vector<ButtonMapping>{{"tracker.toggle", 6}}));
  // A second learning run starts where the first stopped.
  sim.clear_logs();
  sim.set_button(6, 0);
  state.learning_id = "tracker.rebase";
  pass();
  EXPECT_EQ(sim.reads().front(), button(7));
}

TEST_F(Controller, WorkerThreadRunsPassesUntilStopped) {
  auto shared_state = std::make_shared<ControllerState>(actions_table_build());
  shared_state->mappings.push_back({"tracker.recenter", 2});
  auto shared_sim = std::make_shared<test::FakeSimAccess>();
  shared_sim->set_button(2, 1);
  std::mutex lock;
  std::condition_variable ran;
  int actions = 0;
  ControllerSinks thread_sinks;
  thread_sinks.run_action = [&](AppAction, std::uint64_t) {
    std::lock_guard<std::mutex> guard(lock);
    ++actions;
    ran.notify_all();
  };
  auto worker = controller_worker_spawn(shared_state, shared_sim, thread_sinks, std::chrono::milliseconds(1));
  ASSERT_TRUE(worker);
  {
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(ran.wait_for(guard, std::chrono::seconds(20), [&] { return actions == 1; }));
  }
  // Many more passes while held: still one action.
  const auto reads = shared_sim->reads().size();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (shared_sim->reads().size() < reads + 20 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(shared_sim->reads().size(), reads + 20);
  worker->request_stop();
  worker->join();
  EXPECT_EQ(actions, 1);
}

TEST(ControllerAction, FiresTheWindowCallbackOfEachKind) {
  struct Case {
    AppAction kind;
    std::uint64_t index;
    bool running, readying;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {AppAction::ToggleTracking, 0, false, false, {"start_pause_toggle"}},
      {AppAction::ToggleTracking, 0, true, false, {"tracking_stop"}},
      {AppAction::ToggleTracking, 0, false, true, {"tracking_stop"}},
      {AppAction::TogglePause, 0, true, false, {"start_pause_toggle"}},
      {AppAction::TogglePause, 0, false, true, {}},
      {AppAction::Recenter, 0, false, false, {"tracking_recenter"}},
      {AppAction::Rebase, 0, false, false, {"tracking_rebase"}},
      {AppAction::ToggleGlance, 0, false, false, {"glance_toggle"}},
      {AppAction::InterventionUp, 0, false, false, {"intervention_step(1)"}},
      {AppAction::InterventionDown, 0, false, false, {"intervention_step(-1)"}},
      {AppAction::InterventionReset, 0, false, false, {"intervention_reset"}},
      {AppAction::Reconnect, 0, false, false, {"xplane_reconnect"}},
      {AppAction::SaveTempView, 0, false, false, {"temp_view_save"}},
      {AppAction::RestoreTempView, 0, false, false, {"temp_view_restore"}},
      {AppAction::SeatCamera, 6, false, false, {"seat_view_recall(6)"}},
      {AppAction::SimViewCamera, 5, false, false, {"sim_view_select(5)"}},
      {AppAction::SimViewCamera, 1ull << 40, false, false, {"sim_view_select(-1)"}},
  };
  for (const Case& c : cases) {
    test::FakeAppState app;
    app.running = c.running;
    app.readying = c.readying;
    ui_run_controller_action(app, c.kind, c.index);
    EXPECT_EQ(app.calls_copy(), c.calls) << static_cast<int>(c.kind);
  }
}

TEST(ControllerAction, PostingSinksRunOnTheUiQueueAndNotForAGoneWindow) {
  std::vector<std::function<void()>> queue;
  UiPost post = [&](std::function<void()> task) { queue.push_back(std::move(task)); };
  auto app = std::make_shared<test::FakeAppState>();
  int changed = 0;
  const ControllerSinks sinks = controller_sinks_posting(post, app, [&] { ++changed; });
  sinks.run_action(AppAction::Recenter, 0);
  sinks.status("refused");
  sinks.mappings_changed();
  EXPECT_TRUE(app->calls_copy().empty());
  for (auto& task : queue) task();
  EXPECT_EQ(app->calls_copy(), std::vector<std::string>{"tracking_recenter"});
  EXPECT_EQ(app->controller_status, "refused");
  EXPECT_EQ(changed, 1);
  queue.clear();
  sinks.run_action(AppAction::Recenter, 0);
  sinks.mappings_changed();
  app.reset();
  for (auto& task : queue) task();  // the window is gone: nothing runs
  EXPECT_EQ(changed, 1);
}

}  // namespace
}  // namespace talvor
