// The command search field as assistive technology drives it: a value set
// through the accessibility interface is an edit like typing.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <string>
#include <vector>

#include "recorded_calls.h"
#include "recording_shell.h"
#include "ui/app_state.h"
#include "ui/engine_setup.h"

namespace talvor {
namespace {

TEST(CommandSearchAccessible, SettingTheValueFiresTheSearch) {
  QQmlEngine engine;
  AppState& state = setup_engine(engine);
  RecordingShell shell(state, nullptr);
  QQuickWindow window;
  QQmlComponent component(&engine);
  component.setData("import Talvor\nCommandToolbar { width: 400 }", QUrl());
  std::unique_ptr<QQuickItem> toolbar(qobject_cast<QQuickItem*>(component.create()));
  ASSERT_TRUE(toolbar) << component.errorString().toStdString();
  toolbar->setParentItem(window.contentItem());
  auto* input = toolbar->findChild<QQuickItem*>(QStringLiteral("CommandSearchInput"));
  ASSERT_NE(input, nullptr);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(input);
  ASSERT_NE(accessible, nullptr);
  ASSERT_EQ(accessible->role(), QAccessible::EditableText);

  shell.record_all(QStringLiteral("shell"));
  accessible->setText(QAccessible::Value, QStringLiteral("cam"));
  EXPECT_EQ(input->property("text").toString(), QStringLiteral("cam"));
  EXPECT_EQ(test::call_texts(shell), std::vector<std::string>{R"(command_search_edited("cam"))"});
}

}  // namespace
}  // namespace talvor
