#include "udp/udp_packets.h"

#include <cstring>

namespace talvor {

namespace {

void put_i32(std::string& out, size_t at, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xff);
}

void put_f32(std::string& out, size_t at, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put_i32(out, at, static_cast<int32_t>(u));
}

uint32_t get_u32(std::string_view in, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(uint8_t(in[at + i])) << (8 * i);
  return u;
}

}  // namespace

std::string rref_request(int32_t frequency, int32_t index, std::string_view name) {
  std::string out(kRrefRequestSize, '\0');
  std::memcpy(out.data(), "RREF", 4);
  put_i32(out, 5, frequency);
  put_i32(out, 9, index);
  name = name.substr(0, 399);
  std::memcpy(out.data() + 13, name.data(), name.size());
  return out;
}

std::string cmnd_packet(std::string_view command) {
  std::string out("CMND", 4);
  out += '\0';
  out.append(command);
  out += '\0';
  return out;
}

std::string dref_packet(float value, std::string_view name) {
  std::string out(kDrefPacketSize, '\0');
  std::memcpy(out.data(), "DREF", 4);
  put_f32(out, 5, value);
  name = name.substr(0, 499);
  std::memcpy(out.data() + 9, name.data(), name.size());
  return out;
}

std::optional<std::vector<RrefPair>> parse_rref_reply(std::string_view d) {
  if (d.size() < 5 || d.substr(0, 4) != "RREF") return std::nullopt;
  std::vector<RrefPair> pairs;
  size_t n = (d.size() - 5) / 8;
  pairs.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    size_t at = 5 + 8 * k;
    uint32_t bits = get_u32(d, at + 4);
    float value;
    std::memcpy(&value, &bits, 4);
    pairs.emplace_back(static_cast<int32_t>(get_u32(d, at)), value);
  }
  return pairs;
}

namespace {

// The UTF-8 sequence starting at s[i]: how many bytes it takes (an invalid
// byte or a broken sequence counts as one replacement), whether it is a whole
// character, and whether only the end of `s` cut a valid start short.
struct Utf8Sequence {
  size_t length;
  bool whole;
  bool cut_by_end;
};

Utf8Sequence utf8_sequence(std::string_view s, size_t i) {
  uint8_t b = uint8_t(s[i]);
  if (b < 0x80) return {1, true, false};
  size_t need = 0;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return {1, false, false};
  }
  // Take the longest valid prefix; an incomplete one becomes one U+FFFD.
  size_t k = 1;
  for (; k <= need && i + k < s.size(); ++k) {
    uint8_t c = uint8_t(s[i + k]);
    uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (c < l || c > h) return {k, false, false};
  }
  if (k == need + 1) return {k, true, false};
  return {k, false, true};
}

}  // namespace

std::string utf8_lossy(std::string_view s) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto seq = utf8_sequence(s, i);
    if (seq.whole)
      out.append(s.substr(i, seq.length));
    else
      out += kReplacement;
    i += seq.length;
  }
  return out;
}

std::string_view utf8_without_cut_end(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto seq = utf8_sequence(s, i);
    if (seq.cut_by_end) return s.substr(0, i);
    i += seq.length;
  }
  return s;
}

namespace {

// Length of a white-space character at the front (or back) of `t`, else 0.
size_t space_front(std::string_view t) {
  static const std::string_view kSpaces[] = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
      "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
      "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
      "\xE3\x80\x80"};
  if (t.empty()) return 0;
  if (std::strchr(" \t\n\v\f\r", t[0]) && t[0] != '\0') return 1;
  for (auto sp : kSpaces)
    if (t.substr(0, sp.size()) == sp) return sp.size();
  return 0;
}

size_t space_back(std::string_view t) {
  if (t.empty()) return 0;
  if (std::strchr(" \t\n\v\f\r", t.back()) && t.back() != '\0') return 1;
  for (size_t n = 2; n <= 3 && n <= t.size(); ++n)
    if (space_front(t.substr(t.size() - n)) == n) return n;
  return 0;
}

}  // namespace

std::string trim_white_space(std::string_view t) {
  while (size_t n = space_front(t)) t.remove_prefix(n);
  while (size_t n = space_back(t)) t.remove_suffix(n);
  return std::string(t);
}

}  // namespace talvor
