// The key-code adapter's integers against the toolkit's own key constants.
#include <Qt>
#include <gtest/gtest.h>

#include "hotkeys/hotkey_text.h"

namespace talvor {
namespace {

TEST(ToolkitKeys, KeyTextsAndShortcutTexts) {
  struct Case {
    int key;
    std::string text;  // what the capture handler makes with Ctrl held
    std::string key_text;
  };
  const std::vector<Case> cases{
      {Qt::Key_A, "Ctrl+A", "A"},
      {Qt::Key_0, "Ctrl+0", "0"},
      {Qt::Key_Minus, "Ctrl+-", "-"},
      {Qt::Key_Equal, "Ctrl+=", "="},
      {Qt::Key_Space, "Ctrl+Space", " "},
      {Qt::Key_Tab, "Ctrl+Tab", "\t"},
      {Qt::Key_Backtab, "Ctrl+Tab", "\t"},
      {Qt::Key_Backspace, "Ctrl+Backspace", "\b"},
      {Qt::Key_Return, "Ctrl+Enter", "\n"},
      {Qt::Key_Enter, "Ctrl+Enter", "\n"},
      {Qt::Key_Delete, "Ctrl+Delete", "\x7f"},
      {Qt::Key_Insert, "Ctrl+Insert", "\uF727"},
      {Qt::Key_Home, "Ctrl+Home", "\uF729"},
      {Qt::Key_End, "Ctrl+End", "\uF72B"},
      {Qt::Key_PageUp, "Ctrl+PageUp", "\uF72C"},
      {Qt::Key_PageDown, "Ctrl+PageDown", "\uF72D"},
      {Qt::Key_Up, "Ctrl+ArrowUp", "\uF700"},
      {Qt::Key_Down, "Ctrl+ArrowDown", "\uF701"},
      {Qt::Key_Left, "Ctrl+ArrowLeft", "\uF702"},
      {Qt::Key_Right, "Ctrl+ArrowRight", "\uF703"},
      {Qt::Key_F1, "Ctrl+F1", "\uF704"},
      {Qt::Key_F12, "Ctrl+F12", "\uF70F"},
      {Qt::Key_F24, "Ctrl+F24", "\uF71B"},
      {Qt::Key_BracketLeft, "Ctrl+[", "["},
      {Qt::Key_QuoteLeft, "Ctrl+`", "`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toolkit_key_text(c.key), c.key_text) << std::hex << c.key;
    EXPECT_EQ(hotkey_text_from_key(toolkit_key_text(c.key), true, false, false, false), c.text) << std::hex << c.key;
  }
  // Escape has a key text (the capture ends on it) but no shortcut text.
  EXPECT_EQ(toolkit_key_text(Qt::Key_Escape), "\x1b");
  EXPECT_FALSE(hotkey_text_from_key(toolkit_key_text(Qt::Key_Escape), true, false, false, false));
  for (int key : {int(Qt::Key_F25), int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_CapsLock),
                  int(Qt::Key_Adiaeresis), int(Qt::Key_unknown), 0}) {
    EXPECT_EQ(toolkit_key_text(key), "") << std::hex << key;
  }
}

}  // namespace
}  // namespace talvor
