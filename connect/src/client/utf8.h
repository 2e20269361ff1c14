#pragma once
// UTF-8 helpers. connect depends on nothing of ours but the platform layer,
// so the libraries above it (the settings files among them) share these.
#include <cstddef>
#include <string>
#include <string_view>

namespace talvor {

// Length of the well-formed UTF-8 sequence at the start of `s` (not empty), or
// 0 when the bytes there are not one; `bad` then gets the length of the
// maximal bad part (at least 1).
std::size_t utf8_sequence(std::string_view s, std::size_t& bad);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool utf8_valid(std::string_view text);

// The text with every ill-formed byte sequence (each maximal bad part) replaced
// by U+FFFD, so that what is written always reads back.
std::string utf8_repaired(std::string_view text);

// Length of the longest beginning of `text` of at most `max_bytes` bytes that
// does not split a character. `text` must be valid UTF-8.
std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes);

// `text` without Unicode white space at either end. `text` must be valid UTF-8.
std::string_view utf8_trim(std::string_view text);

}  // namespace talvor
