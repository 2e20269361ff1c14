#pragma once
// Unicode-aware helpers on UTF-8 texts (outside texts: search fields, aircraft
// names). Bytes that are not valid UTF-8 count as U+FFFD.
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

std::u32string utf8_decode(std::string_view text);
std::string utf8_encode(std::u32string_view text);

bool unicode_is_white_space(char32_t c);
// A letter or a digit in the Unicode sense: alphabetic or numeric.
bool unicode_is_letter_or_digit(char32_t c);

// Removes Unicode white space at both ends.
std::string unicode_trim(std::string_view text);
std::string unicode_lower(std::string_view text);

}  // namespace talvor
