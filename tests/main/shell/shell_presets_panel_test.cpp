// The presets drop-down in the shell's own window: "+  Create New Preset"
// runs the real handler, the rows and the card follow the new list, and the
// list reaches settings.json.
#include <QQuickItem>
#include <QQuickWindow>
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "handler_rig.h"
#include "main/shell_window.h"
#include "ui/app_window.h"
#include "window_items.h"

namespace talvor {
namespace {

using test::click;
using test::find_item;
using test::HandlerRig;

struct Row {
  std::string name;
  bool checked;
  bool operator==(const Row&) const = default;
};
void PrintTo(const Row& r, std::ostream* os) { *os << '{' << r.name << (r.checked ? " ✓}" : "}"); }

// The custom rows top to bottom, each with whether it shows the check mark.
std::vector<Row> custom_rows(QQuickItem& list) {
  std::vector<QQuickItem*> found;
  for (QQuickItem* child : list.childItems()) {
    if (QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String("CustomPresetRow"))) {
      found.push_back(child);
    }
  }
  std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
  std::vector<Row> rows;
  for (QQuickItem* r : found) {
    QQuickItem* check = find_item(r, "PresetItemCheckLoader");
    rows.push_back({r->property("name").toString().toStdString(),
                    check && check->property("item").value<QObject*>() != nullptr});
  }
  return rows;
}

TEST(PresetsPanelInWindow, CreateAddsTheActiveRowKeepsThePanelAndSaves) {
  Saved saved;
  saved.custom_presets = {{"Custom 2", Tuning{}}};
  saved.preset_name = "Custom 2";
  HandlerRig rig({.settings = saved, .real_saver = true});
  AppState& state = rig.state();
  QQuickWindow& window = rig.rig.shell->window->window().adapter();
  // Before the window shows, the sheet stands in place at once.
  state.set_settings_open(true);
  state.set_presets_open(true);
  window.resize(1180, 820);
  window.show();
  ASSERT_TRUE(test::pump_until([&] { return window.isExposed(); }));

  QQuickItem* loader = find_item(window.contentItem(), "presetsPanelLoader");
  ASSERT_NE(loader, nullptr);
  auto* panel = loader->property("item").value<QQuickItem*>();
  ASSERT_NE(panel, nullptr);
  QQuickItem* list = find_item(panel, "list");
  QQuickItem* card = find_item(panel, "card");
  QQuickItem* create = find_item(panel, "createButton");
  ASSERT_TRUE(list && card && create);
  EXPECT_EQ(custom_rows(*list), (std::vector<Row>{{"Custom 2", true}}));
  EXPECT_EQ(card->height(), 390);

  click(window, *create);

  EXPECT_EQ(state.preset_name(), "Custom 1");
  EXPECT_EQ(custom_rows(*list), (std::vector<Row>{{"Custom 2", false}, {"Custom 1", true}}));
  EXPECT_EQ(card->height(), 430);
  EXPECT_EQ(card->y() + card->height(), panel->height() - 60);
  EXPECT_TRUE(state.presets_open());
  EXPECT_EQ(loader->property("item").value<QQuickItem*>(), panel);

  auto written = rig.wait_for_file([](const Saved& s) { return s.custom_presets.size() == 2; });
  ASSERT_TRUE(written);
  ASSERT_EQ(written->custom_presets.size(), 2u);
  EXPECT_EQ(written->custom_presets[0].name, "Custom 2");
  EXPECT_EQ(written->custom_presets[1].name, "Custom 1");
  EXPECT_EQ(written->preset_name, "Custom 1");
  window.hide();
}

}  // namespace
}  // namespace talvor
