// The cameras sheet's Default and Quick Views panels in the shell's own
// window, against a fake X-Plane: tiles and keys run the simulator's view
// commands through the real handlers.
#include <QQuickWindow>
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera_panel/camera_panel.h"
#include "main/shell_window.h"
#include "mapping/actions.h"
#include "sim_shell_rig.h"
#include "ui/app_window.h"
#include "window_items.h"

namespace talvor {
namespace {

using test::click;
using test::find_item;
using test::SimShellRig;

struct ViewsRig : SimShellRig {
  ViewsRig() {
    for (const SimView& v : kSimViews) simulator.add_command(std::string(v.command));
    for (int n = 0; n < 10; ++n) {
      simulator.add_command("sim/view/quick_look_" + std::to_string(n));
      simulator.add_command("sim/view/quick_look_" + std::to_string(n) + "_mem");
    }
  }
  QQuickWindow& window() { return shell->window->window().adapter(); }
  QQuickItem* panel() {
    QQuickItem* loader = find_item(window().contentItem(), "panelLoader");
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
  }
  bool ran(const std::string& command) const {
    const std::vector<std::string> run = simulator.commands_run();
    return std::find(run.begin(), run.end(), command) != run.end();
  }
};

// The menu `owner` (a tile or key) opened last, once it shows; null otherwise.
QQuickItem* open_menu_content(ViewsRig& rig, QQuickItem& owner) {
  click(rig.window(), owner, Qt::RightButton);
  QObject* menu = nullptr;
  const bool opened = test::pump_until([&] {
    menu = owner.property("menu").value<QObject*>();
    return menu && menu->property("opened").toBool();
  });
  return opened ? menu->property("contentItem").value<QQuickItem*>() : nullptr;
}

TEST(ViewsPanelsInWindow, TilesAndKeysRunTheSimulatorsViewCommands) {
  ViewsRig rig;
  rig.start();
  AppState& s = rig.state();
  ASSERT_TRUE(test::pump_until([&] { return s.sim_connected(); }));
  // Before the window shows, the sheet stands in place at once.
  s.set_cameras_tab(1);
  s.set_cameras_open(true);
  QQuickWindow& window = rig.window();
  window.resize(1180, 820);
  window.show();
  ASSERT_TRUE(test::pump_until([&] { return window.isExposed(); }));
  QQuickItem* circle = find_item(rig.panel(), "tile2");
  ASSERT_NE(circle, nullptr);
  ASSERT_EQ(circle->property("label").toString(), "Circle");
  click(window, *circle);
  ASSERT_TRUE(test::pump_until([&] { return rig.ran("sim/view/circle"); }));

  // Each command runs on a thread of its own: one at a time, so the order holds.
  s.set_cameras_tab(2);
  QQuickItem* four = find_item(rig.panel(), "key4");
  ASSERT_NE(four, nullptr);
  QQuickItem* menu = open_menu_content(rig, *four);
  ASSERT_NE(menu, nullptr);
  QQuickItem* memorize = find_item(menu, "memorizeEntry");
  ASSERT_NE(memorize, nullptr);
  click(window, *memorize);
  ASSERT_TRUE(test::pump_until([&] { return rig.ran("sim/view/quick_look_4_mem"); }));
  click(window, *find_item(rig.panel(), "key2"));
  ASSERT_TRUE(test::pump_until([&] { return rig.ran("sim/view/quick_look_2"); }));
  EXPECT_THAT(rig.simulator.commands_run(),
              testing::ElementsAre("sim/view/circle", "sim/view/quick_look_4_mem", "sim/view/quick_look_2"));

  // A menu closed by a click beside it runs nothing.
  QQuickItem* six = find_item(rig.panel(), "key6");
  ASSERT_NE(open_menu_content(rig, *six), nullptr);
  test::click_at(window, QPointF(1100, 780));
  ASSERT_TRUE(test::pump_until([&] { return six->property("menu").value<QObject*>() == nullptr; }));
  ASSERT_TRUE(camera_panel_wait_idle(*rig.shell->camera_panel));
  EXPECT_EQ(rig.simulator.commands_run().size(), 3u);
  window.hide();
}

}  // namespace
}  // namespace talvor
