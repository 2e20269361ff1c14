#include "client/utf8.h"

#include <gtest/gtest.h>

namespace talvor {
namespace {

TEST(Utf8Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  listing cameras\n", "listing cameras"},
      {"\t\r\n\v\f", ""},
      {"", ""},
      {"\xE3\x80\x80opening camera\xC2\xA0", "opening camera"},           // U+3000, U+00A0
      {"\xE2\x80\xA8x y\xE2\x80\xA9\xC2\x85", "x y"},                      // U+2028, U+2029, U+0085
      {"\xE2\x80\x8Bzero width\xE2\x80\x8B", "\xE2\x80\x8Bzero width\xE2\x80\x8B"},  // U+200B is not white space
      {" a \xC3\xA9 ", "a \xC3\xA9"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_trim(in), out) << in;
}

}  // namespace
}  // namespace talvor
