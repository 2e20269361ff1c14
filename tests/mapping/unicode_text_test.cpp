#include "mapping/unicode_text.h"

#include <gtest/gtest.h>

namespace talvor {
namespace {

TEST(UnicodeText, TrimLowerAndClasses) {
  EXPECT_EQ(unicode_trim(" \t\u00a0\u3000a b\u2003\n"), "a b");
  EXPECT_EQ(unicode_trim("   "), "");
  EXPECT_EQ(unicode_lower("Save POV \u00c4\u0416"), "save pov \u00e4\u0436");
  for (char32_t c : {U'a', U'Z', U'7', U'\u00e9', U'\u00df', U'\u0416', U'\u4e2d', U'\u0663', U'\u00b2'}) {
    EXPECT_TRUE(unicode_is_letter_or_digit(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U' ', U'_', U'-', U'/', U':', U'(', U'.', U'\u00a0', U'\U0001F600'}) {
    EXPECT_FALSE(unicode_is_letter_or_digit(c)) << static_cast<unsigned>(c);
  }
}

TEST(UnicodeText, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u32string out;
  };
  const std::vector<Case> cases{
      {"a\xff" "b", U"a\uFFFDb"},
      {"\xc3", U"\uFFFD"},                 // cut inside a character
      {"\xe2\x82" "x", U"\uFFFDx"},         // cut, then ASCII
      {"\xc0\xaf", U"\uFFFD"},             // overlong
      {"\xed\xa0\x80", U"\uFFFD"},         // surrogate
      {"\xf4\x90\x80\x80", U"\uFFFD"},     // past U+10FFFF
      {"\xf0\x9f\x98\x80", U"\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_decode(c.in), c.out) << c.in;
  EXPECT_EQ(utf8_encode(U"\u00e9\U0001F600"), "\xc3\xa9\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace talvor
