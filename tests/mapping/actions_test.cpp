#include "mapping/actions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace talvor {
namespace {

std::vector<std::string> ids_of(const std::vector<CommandListRow>& rows) {
  std::vector<std::string> ids;
  for (const auto& r : rows) ids.push_back(r.id);
  return ids;
}

TEST(ActionTable, FortyEightUniqueIdsInOrder) {
  const std::vector<Action> table = actions_table_build();
  std::vector<std::string> expected{"sim.togglePause", "sim.reconnect", "camera.save.temp", "camera.restore.temp"};
  for (const char* v : {"default", "free", "circle", "ride-along", "runway", "tower", "linear-spot", "still-spot"}) {
    expected.push_back(std::string("camera.default.") + v);
  }
  for (int n = 0; n <= 9; ++n) {
    expected.push_back("camera.quickview." + std::to_string(n));
    expected.push_back("camera.save.quickview." + std::to_string(n));
  }
  for (const char* s : {"pilot", "co-pilot", "user-1", "user-2", "passenger-1", "passenger-2", "passenger-3",
                        "passenger-4"}) {
    expected.push_back(std::string("camera.internal.") + s);
  }
  for (const char* t : {"tracker.recenter", "tracker.rebase", "tracker.glance.toggle", "tracker.toggle",
                        "tracker.pause.toggle", "tracker.intervention.down", "tracker.intervention.up",
                        "tracker.intervention.reset"}) {
    expected.push_back(t);
  }
  std::vector<std::string> got;
  std::set<std::string> unique;
  for (const Action& a : table) {
    got.push_back(a.id);
    unique.insert(a.id);
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(unique.size(), 48u);

  const std::vector<std::string> camera_ids = camera_view_action_ids();
  ASSERT_EQ(camera_ids.size(), 26u);
  EXPECT_EQ(camera_ids.front(), "camera.internal.pilot");
  EXPECT_EQ(camera_ids[8], "camera.default.default");
  EXPECT_EQ(camera_ids.back(), "camera.quickview.9");
  for (const auto& id : camera_ids) EXPECT_EQ(unique.count(id), 1u) << id;
}

TEST(ActionTable, LabelsCategoriesAndTargets) {
  const std::vector<Action> table = actions_table_build();
  struct Case {
    std::string id, label, category;
    ActionTarget target;
  };
  const std::vector<Case> cases{
      {"sim.togglePause", "Pause / Resume", "Simulator", SimCommand{"sim/operation/pause_toggle"}},
      {"sim.reconnect", "Reconnect", "System", AppTarget{AppAction::Reconnect, 0}},
      {"camera.save.temp", "Save POV", "Simulator", AppTarget{AppAction::SaveTempView, 0}},
      {"camera.restore.temp", "Restore POV", "Simulator", AppTarget{AppAction::RestoreTempView, 0}},
      {"camera.default.ride-along", "Select Ride Along Camera", "Camera", AppTarget{AppAction::SimViewCamera, 3}},
      {"camera.quickview.3", "Quick View 3", "Camera", SimCommand{"sim/view/quick_look_3"}},
      {"camera.save.quickview.9", "Save Quick View 9", "Camera", SimCommand{"sim/view/quick_look_9_mem"}},
      {"camera.internal.passenger-4", "Select Seat 4 Camera", "Camera", AppTarget{AppAction::SeatCamera, 7}},
      {"tracker.glance.toggle", "Enable/Disable Glance Mode", "Head Tracking", AppTarget{AppAction::ToggleGlance, 0}},
      {"tracker.toggle", "Start/Stop Tracking", "Head Tracking", AppTarget{AppAction::ToggleTracking, 0}},
      {"tracker.pause.toggle", "Pause/Unpause Tracking", "Head Tracking", AppTarget{AppAction::TogglePause, 0}},
      {"tracker.intervention.down", "Intervention Down", "Head Tracking", AppTarget{AppAction::InterventionDown, 0}},
      {"tracker.intervention.up", "Intervention Up", "Head Tracking", AppTarget{AppAction::InterventionUp, 0}},
  };
  for (const Case& c : cases) {
    const Action* a = actions_find(table, c.id);
    ASSERT_NE(a, nullptr) << c.id;
    EXPECT_EQ(a->label, c.label) << c.id;
    EXPECT_EQ(a->category, c.category) << c.id;
    EXPECT_EQ(a->target, c.target) << c.id;
  }
}

TEST(ActionRows, FilterQueryAndSort) {
  const std::vector<Action> table = actions_table_build();
  const std::vector<ButtonMapping> none;
  const std::vector<ButtonMapping> some{{"tracker.rebase", 4}, {"camera.quickview.2", 9}};
  struct Case {
    const char* name;
    const std::vector<ButtonMapping>* mappings;
    std::int32_t filter;
    std::string query;
    std::vector<std::string> ids;  // expected, in row order; empty = check count only
    std::size_t count;
  };
  const std::vector<Case> cases{
      {"assigned without mappings", &none, kFilterAssigned, "", {}, 0},
      {"unassigned without mappings", &none, kFilterUnassigned, "", {}, 48},
      {"all", &none, kFilterAll, "", {}, 48},
      {"unknown filter acts as all", &none, 7, "", {}, 48},
      {"negative filter acts as all", &none, -1, "", {}, 48},
      {"pov trimmed and case-insensitive", &none, kFilterAll, "  POV \t",
       {"camera.restore.temp", "camera.save.temp"}, 2},
      {"ids are not searched", &none, kFilterAll, "tracker", {}, 0},
      {"category matches", &none, kFilterAll, "head", {}, 8},
      {"unicode white space trimmed", &none, kFilterAll, "\u3000pov\u00a0", {}, 2},
      {"assigned", &some, kFilterAssigned, "", {"camera.quickview.2", "tracker.rebase"}, 2},
      {"unassigned", &some, kFilterUnassigned, "", {}, 46},
      {"assigned and query", &some, kFilterAssigned, "rebase", {"tracker.rebase"}, 1},
  };
  for (const Case& c : cases) {
    const auto rows = actions_model_rows(table, *c.mappings, c.filter, c.query, "");
    EXPECT_EQ(rows.size(), c.count) << c.name;
    if (!c.ids.empty()) {
      EXPECT_EQ(ids_of(rows), c.ids) << c.name;
    }
  }
}

TEST(ActionRows, SortedRowsStartWithTheCameraGroup) {
  const std::vector<Action> table = actions_table_build();
  const auto rows = actions_model_rows(table, {}, kFilterAll, "", "");
  ASSERT_EQ(rows.size(), 48u);
  for (int n = 0; n <= 9; ++n) EXPECT_EQ(rows[n].id, "camera.quickview." + std::to_string(n));
  for (int n = 0; n <= 9; ++n) EXPECT_EQ(rows[10 + n].id, "camera.save.quickview." + std::to_string(n));
  const std::vector<std::string> selects{
      "camera.default.circle", "camera.internal.co-pilot", "camera.default.default", "camera.default.free",
      "camera.default.linear-spot", "camera.internal.pilot", "camera.default.ride-along", "camera.default.runway",
      "camera.internal.passenger-1", "camera.internal.passenger-2", "camera.internal.passenger-3",
      "camera.internal.passenger-4", "camera.default.still-spot", "camera.default.tower", "camera.internal.user-1",
      "camera.internal.user-2"};
  for (std::size_t i = 0; i < selects.size(); ++i) EXPECT_EQ(rows[20 + i].id, selects[i]) << i;
  // Then Head Tracking, Simulator, System.
  EXPECT_EQ(rows[36].category, "Head Tracking");
  EXPECT_EQ(rows[44].category, "Simulator");
  EXPECT_EQ(rows[47].id, "sim.reconnect");
  std::vector<std::size_t> firsts;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].first_in_category) firsts.push_back(i);
  }
  EXPECT_EQ(firsts, (std::vector<std::size_t>{0, 36, 44, 47}));
}

TEST(ActionRows, RowFields) {
  const std::vector<Action> table = actions_table_build();
  // Two mappings of one action (a hand-written file): the first one shows.
  const std::vector<ButtonMapping> mappings{{"tracker.recenter", 12}, {"tracker.recenter", 3}, {"nope", 1}};
  const auto rows = actions_model_rows(table, mappings, kFilterAll, "", "tracker.rebase");
  std::map<std::string, CommandListRow> by_id;
  for (const auto& r : rows) by_id[r.id] = r;
  EXPECT_EQ(by_id["tracker.recenter"].button_text, "Button 12");
  EXPECT_EQ(by_id["tracker.rebase"].button_text, "");
  EXPECT_TRUE(by_id["tracker.rebase"].learning);
  EXPECT_FALSE(by_id["tracker.recenter"].learning);

  const std::vector<std::pair<std::string, std::int32_t>> icons{
      {"sim.togglePause", 1}, {"sim.reconnect", 2}, {"tracker.recenter", 3}, {"tracker.rebase", 4},
      {"tracker.glance.toggle", 5}, {"tracker.toggle", 6}, {"tracker.pause.toggle", 7},
      {"tracker.intervention.up", 8}, {"tracker.intervention.down", 8}, {"tracker.intervention.reset", 8},
      {"camera.save.temp", 0}, {"camera.quickview.0", 0}, {"camera.internal.pilot", 0}};
  for (const auto& [id, icon] : icons) EXPECT_EQ(by_id[id].icon, icon) << id;

  const auto no_learning = actions_model_rows(table, mappings, kFilterAll, "", "");
  for (const auto& r : no_learning) EXPECT_FALSE(r.learning) << r.id;
}

TEST(ActionRows, FirstRowWithEmptyCategoryIsNoGroupStart) {
  const std::vector<Action> table{{"a", "A", "", SimCommand{"x"}}, {"b", "B", "", SimCommand{"y"}},
                                  {"c", "C", "Z", SimCommand{"z"}}};
  const auto rows = actions_model_rows(table, {}, kFilterAll, "", "");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].first_in_category);
  EXPECT_FALSE(rows[1].first_in_category);
  EXPECT_TRUE(rows[2].first_in_category);
}

TEST(ActionRows, SortIsOrdinalAndStable) {
  // Upper case sorts before lower case; equal keys keep table order.
  const std::vector<Action> table{{"1", "b", "C", SimCommand{}}, {"2", "B", "C", SimCommand{}},
                                  {"3", "a", "C", SimCommand{}}, {"4", "B", "C", SimCommand{}},
                                  {"5", "x", "\xc3\xa9", SimCommand{}}};
  const auto rows = actions_model_rows(table, {}, kFilterAll, "", "");
  EXPECT_EQ(ids_of(rows), (std::vector<std::string>{"2", "4", "3", "1", "5"}));
}

TEST(ButtonMappings, AssignMovesTheMapping) {
  struct Case {
    const char* name;
    std::vector<ButtonMapping> before;
    std::string id;
    std::int32_t button;
    std::vector<ButtonMapping> after;
  };
  const std::vector<Case> cases{
      {"into an empty list", {}, "tracker.rebase", 3, {{"tracker.rebase", 3}}},
      {"button and action both used elsewhere",
       {{"tracker.recenter", 3}, {"sim.reconnect", 1}, {"tracker.rebase", 5}},
       "tracker.rebase", 3,
       {{"sim.reconnect", 1}, {"tracker.rebase", 3}}},
      {"same mapping again goes to the end",
       {{"tracker.rebase", 3}, {"sim.reconnect", 1}},
       "tracker.rebase", 3,
       {{"sim.reconnect", 1}, {"tracker.rebase", 3}}},
      {"duplicates of the action all go",
       {{"tracker.rebase", 5}, {"tracker.rebase", 6}, {"a", 7}},
       "tracker.rebase", 8,
       {{"a", 7}, {"tracker.rebase", 8}}},
  };
  for (const Case& c : cases) {
    std::vector<ButtonMapping> list = c.before;
    button_mappings_assign(list, c.id, c.button);
    EXPECT_EQ(list, c.after) << c.name;
  }
}

}  // namespace
}  // namespace talvor
