#include "hotkeys/hotkey_text.h"

#include <gtest/gtest.h>

namespace talvor {
namespace {

constexpr std::uint32_t C = kHotkeyControl, A = kHotkeyAlt, S = kHotkeyShift, M = kHotkeySuper;

TEST(HotkeyParse, Table) {
  struct Case {
    std::string text;
    std::optional<HotkeyCombo> combo;
  };
  const std::vector<Case> cases{
      {"Ctrl+Alt+Space", HotkeyCombo{C | A, HotkeyKey::Space}},
      {"  Ctrl+Alt+R \t", HotkeyCombo{C | A, HotkeyKey::R}},
      {"Ctrl+Alt+r", HotkeyCombo{C | A, HotkeyKey::R}},
      {"ctrl+alt+r", std::nullopt},  // modifier names are case-sensitive
      {"Ctrl + R", std::nullopt},
      {"Opt+Cmd+F12", HotkeyCombo{A | M, HotkeyKey::F12}},
      {"Meta+Enter", HotkeyCombo{M, HotkeyKey::Enter}},
      {"Control+'", HotkeyCombo{C, HotkeyKey::Apostrophe}},
      {"Option+Super+Shift+Tab", HotkeyCombo{A | M | S, HotkeyKey::Tab}},
      {"Ctrl+Alt++", std::nullopt},
      {"Ctrl+Alt+Escape", std::nullopt},
      {"F24", HotkeyCombo{0, HotkeyKey::F24}},
      {"Shift+F5", HotkeyCombo{S, HotkeyKey::F5}},
      {"F05", HotkeyCombo{0, HotkeyKey::F5}},
      {"F+5", HotkeyCombo{0, HotkeyKey::F5}},
      {"Ctrl+F", HotkeyCombo{C, HotkeyKey::F}},  // a lone F is the letter
      {"F", std::nullopt},
      {"F0", std::nullopt},
      {"F25", std::nullopt},
      {"F-1", std::nullopt},
      {"F99999999999999999999", std::nullopt},
      {"f5", std::nullopt},
      {"Shift+Q", std::nullopt},
      {"R", std::nullopt},
      {"", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"Ctrl+Alt+-", HotkeyCombo{C | A, HotkeyKey::Minus}},
      {"Ctrl+Alt+=", HotkeyCombo{C | A, HotkeyKey::Equal}},
      {"Ctrl+Alt+0", HotkeyCombo{C | A, HotkeyKey::Digit0}},
      {"Ctrl+Alt+B", HotkeyCombo{C | A, HotkeyKey::B}},
      {"Ctrl+Alt+G", HotkeyCombo{C | A, HotkeyKey::G}},
      {"Ctrl+ArrowLeft", HotkeyCombo{C, HotkeyKey::ArrowLeft}},
      {"Alt+PageDown", HotkeyCombo{A, HotkeyKey::PageDown}},
      {"Ctrl+[", HotkeyCombo{C, HotkeyKey::BracketLeft}},
      {"Ctrl+\\", HotkeyCombo{C, HotkeyKey::Backslash}},
      {"Ctrl+`", HotkeyCombo{C, HotkeyKey::Backquote}},
      {"Ctrl+!", std::nullopt},
      {"Ctrl+arrowup", std::nullopt},
      {"Ctrl+Ctrl+R", HotkeyCombo{C, HotkeyKey::R}},
      {"Ctrl+\u00e9", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hotkey_parse(c.text), c.combo) << '"' << c.text << '"';
  }
}

TEST(HotkeyParse, EqualCombinationsHaveEqualIdentifiers) {
  EXPECT_EQ(hotkey_parse("Ctrl+Alt+r")->id(), hotkey_parse("Control+Opt+R")->id());
  EXPECT_NE(hotkey_parse("Ctrl+Alt+R")->id(), hotkey_parse("Ctrl+Alt+Shift+R")->id());
  EXPECT_NE(hotkey_parse("Ctrl+Alt+R")->id(), hotkey_parse("Ctrl+Alt+T")->id());
}

TEST(HotkeyTextFromKey, Table) {
  struct Case {
    std::string key;
    bool ctrl, alt, shift, meta;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases{
      {"a", true, false, false, false, "Ctrl+A"},
      {"1", false, true, true, false, "Alt+Shift+1"},
      {"\uF708", false, false, true, false, "Shift+F5"},
      {"a", false, false, true, false, std::nullopt},
      {"r", true, false, true, false, "Ctrl+Shift+R"},
      {"\uF700", false, false, false, true, "Cmd+ArrowUp"},
      {"\uF704", false, false, false, false, "F1"},
      {"\uF71B", false, false, false, false, "F24"},
      {"\uF71C", true, false, false, false, std::nullopt},
      {"\b", true, false, false, false, "Ctrl+Backspace"},
      {"\t", false, true, false, false, "Alt+Tab"},
      {"\n", true, false, false, false, "Ctrl+Enter"},
      {" ", true, true, false, false, "Ctrl+Alt+Space"},
      {"\x7f", true, false, false, false, "Ctrl+Delete"},
      {"\uF701", true, false, false, false, "Ctrl+ArrowDown"},
      {"\uF702", true, false, false, false, "Ctrl+ArrowLeft"},
      {"\uF703", true, false, false, false, "Ctrl+ArrowRight"},
      {"\uF727", true, false, false, false, "Ctrl+Insert"},
      {"\uF729", true, false, false, false, "Ctrl+Home"},
      {"\uF72B", true, false, false, false, "Ctrl+End"},
      {"\uF72C", true, false, false, false, "Ctrl+PageUp"},
      {"\uF72D", true, false, false, false, "Ctrl+PageDown"},
      {"!", true, false, false, false, "Ctrl+!"},
      {"~", true, true, true, true, "Ctrl+Alt+Shift+Cmd+~"},
      {"\x1b", true, false, false, false, std::nullopt},
      {"\x01", true, false, false, false, std::nullopt},
      {"\u00e9", true, false, false, false, std::nullopt},
      {"ab", true, false, false, false, std::nullopt},
      {"", true, false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hotkey_text_from_key(c.key, c.ctrl, c.alt, c.shift, c.meta), c.text) << c.key;
  }
}

TEST(HotkeyTextFromKey, BuiltTextsParseBackToTheSameCombination) {
  struct Case {
    std::string key;
    HotkeyCombo combo;
  };
  const std::vector<Case> cases{
      {"r", {C | S, HotkeyKey::R}},
      {"\uF700", {C | S, HotkeyKey::ArrowUp}},
      {"\uF71B", {C | S, HotkeyKey::F24}},
      {"=", {C | S, HotkeyKey::Equal}},
  };
  for (const Case& c : cases) {
    const auto text = hotkey_text_from_key(c.key, true, false, true, false);
    ASSERT_TRUE(text) << c.key;
    EXPECT_EQ(hotkey_parse(*text), c.combo) << *text;
  }
  // A key only the builder knows gives a text the parser refuses.
  EXPECT_FALSE(hotkey_parse(*hotkey_text_from_key("!", true, false, false, false)));
}

}  // namespace
}  // namespace talvor
