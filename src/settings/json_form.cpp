#include "settings/json_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace talvor {

namespace {

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal exponent of the first significant digit of a JSON number whose
// conversion went out of range: above zero means too large, otherwise too
// small. The exponent part saturates, so absurd exponents stay decidable.
long long magnitude_of(std::string_view number) {
  std::size_t i = number[0] == '-' ? 1 : 0;
  long long position = 0;  // digits before the point, minus leading zeros after it
  bool seen_nonzero = false;
  bool after_point = false;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      after_point = true;
    } else if (!seen_nonzero) {
      if (c != '0') {
        seen_nonzero = true;
        if (!after_point) position = 1;
      } else if (after_point) {
        --position;
      }
    } else if (!after_point) {
      ++position;
    }
  }
  long long exponent = 0;
  if (i < number.size()) {
    ++i;
    bool negative = false;
    if (number[i] == '+' || number[i] == '-') negative = number[i++] == '-';
    for (; i < number.size(); ++i) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return position + exponent;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string valid = utf8_valid(text) ? std::string() : utf8_repaired(text);
  const std::string_view s = valid.empty() ? text : std::string_view(valid);
  out += '"';
  for (const char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_json_f32(std::string& out, float value) {
  if (std::isnan(value)) value = 0.0f;
  if (std::isinf(value)) {
    value = std::copysign(std::numeric_limits<float>::max(), value);
  }
  // Shortest round-trip digits in scientific form, e.g. "-1.5e-07".
  char buf[48];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  // Those digits read back when converted straight to float, but the reader
  // takes a number with a point or an exponent through double precision,
  // which for a few floats rounds twice: then one digit fewer may read back,
  // or more are needed.
  const auto reads_back = [&](const char* first, const char* last) {
    double d = 0;
    std::from_chars(first, last, d);
    return static_cast<float>(d) == value;
  };
  const int shortest = static_cast<int>(std::count_if(buf, std::find(buf, res.ptr, 'e'), is_digit));
  if (shortest > 1) {
    char fewer[48];
    const auto r = std::to_chars(fewer, fewer + sizeof fewer, value, std::chars_format::scientific, shortest - 2);
    if (reads_back(fewer, r.ptr)) {
      std::memcpy(buf, fewer, static_cast<std::size_t>(r.ptr - fewer));
      res.ptr = buf + (r.ptr - fewer);
    }
  }
  for (int precision = shortest; !reads_back(buf, res.ptr) && precision <= 8; ++precision) {
    res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision);
  }
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const bool negative = sci.front() == '-';
  const std::size_t e_at = sci.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e_at; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::from_chars(sci.data() + e_at + (sci[e_at + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

  if (negative) out += '-';
  if (exponent >= -6 && exponent <= 12) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
      } else {
        out.append(digits, 0, whole);
        out += '.';
        out.append(digits, whole);
      }
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
  }
}

void append_json_i32(std::string& out, std::int32_t value) { out += std::to_string(value); }

void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void append_indent(std::string& out, int depth) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// ---- reader --------------------------------------------------------------------

void JsonReader::skip_ws() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

char JsonReader::peek() {
  skip_ws();
  return at_end() ? '\0' : text_[pos_];
}

bool JsonReader::consume(char c) {
  if (peek() != c || at_end()) return false;
  ++pos_;
  return true;
}

bool JsonReader::expect(char c, const char* what) {
  if (consume(c)) return true;
  return fail(std::string("expected ") + what);
}

bool JsonReader::fail(std::string_view what) {
  if (error_.empty()) {
    error_ = std::string(what) + (at_end() ? " at the end of the text"
                                           : " at byte " + std::to_string(pos_));
  }
  return false;
}

bool JsonReader::expect_end() {
  skip_ws();
  return at_end() || fail("unexpected text after the value");
}

bool JsonReader::read(bool& out) {
  const char c = peek();
  const std::string_view rest = text_.substr(pos_);
  if (c == 't' && rest.substr(0, 4) == "true") {
    pos_ += 4;
    out = true;
    return true;
  }
  if (c == 'f' && rest.substr(0, 5) == "false") {
    pos_ += 5;
    out = false;
    return true;
  }
  return fail("expected true or false");
}

bool JsonReader::scan_number(Number& out) {
  const char c = peek();
  if (c != '-' && !is_digit(c)) return fail("expected a number");
  const std::size_t start = pos_;
  const auto digits = [&] {
    const std::size_t from = pos_;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    return pos_ > from;
  };
  if (text_[pos_] == '-') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '0') {
    ++pos_;  // no leading zeros
  } else if (!digits()) {
    return fail("malformed number");
  }
  out.integral = true;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    out.integral = false;
    if (!digits()) return fail("malformed number");
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    out.integral = false;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (!digits()) return fail("malformed number");
  }
  out.text = text_.substr(start, pos_ - start);
  return true;
}

bool JsonReader::read(float& out) {
  Number n;
  if (!scan_number(n)) return false;
  const char* first = n.text.data();
  const char* last = first + n.text.size();
  constexpr float kMax = std::numeric_limits<float>::max();
  if (n.integral && integers_ == IntegerToFloat::direct) {
    float f = 0;
    if (std::from_chars(first, last, f).ec != std::errc()) return fail("number out of range");
    out = f;
    return true;
  }
  // Otherwise through double precision.
  double d = 0;
  const auto res = std::from_chars(first, last, d);
  if (res.ec == std::errc::result_out_of_range) {
    if (magnitude_of(n.text) > 0) return fail("number out of range");
    d = n.text[0] == '-' ? -0.0 : 0.0;
  } else if (res.ec != std::errc()) {
    return fail("malformed number");
  }
  if (std::fabs(d) > kMax) {
    // Halfway between the largest float and the next power of two rounds to
    // infinity, which a float field cannot hold.
    if (std::fabs(d) >= 0x1.ffffffp127) return fail("number out of range");
    out = std::copysign(kMax, static_cast<float>(d > 0 ? 1 : -1));
    return true;
  }
  out = static_cast<float>(d);
  return true;
}

bool JsonReader::read(std::int32_t& out) {
  Number n;
  if (!scan_number(n)) return false;
  if (!n.integral || n.text == "-0") return fail("expected a whole number");
  std::int32_t v = 0;
  const auto res = std::from_chars(n.text.data(), n.text.data() + n.text.size(), v);
  if (res.ec != std::errc()) return fail("number out of range");
  out = v;
  return true;
}

bool JsonReader::read_hex4(std::uint32_t& out) {
  if (text_.size() - pos_ < 4) return fail("unterminated escape");
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text_[pos_++];
    out <<= 4;
    if (is_digit(c)) out |= static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') out |= static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') out |= static_cast<std::uint32_t>(c - 'A' + 10);
    else return fail("invalid \\u escape");
  }
  return true;
}

bool JsonReader::scan_string(std::string* out) {
  if (peek() != '"') return fail("expected a string");
  ++pos_;
  for (;;) {
    if (at_end()) return fail("unterminated string");
    const char c = text_[pos_];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (byte < 0x20) return fail("control character in a string");
    if (c != '\\') {
      std::size_t bad = 0;
      const std::size_t n = byte < 0x80 ? 1 : utf8_sequence(text_.substr(pos_), bad);
      if (n == 0) return fail("invalid UTF-8");
      if (out) out->append(text_.substr(pos_, n));
      pos_ += n;
      continue;
    }
    ++pos_;
    if (at_end()) return fail("unterminated string");
    const char e = text_[pos_++];
    char plain = 0;
    switch (e) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': {
        std::uint32_t cp = 0;
        if (!read_hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone surrogate escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          std::uint32_t low = 0;
          if (text_.substr(pos_, 2) != "\\u") return fail("lone surrogate escape");
          pos_ += 2;
          if (!read_hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail("lone surrogate escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (out) append_utf8(*out, cp);
        continue;
      }
      default:
        --pos_;
        return fail("invalid escape");
    }
    if (out) *out += plain;
  }
}

bool JsonReader::read(std::string& out) {
  std::string s;
  if (!scan_string(&s)) return false;
  out = std::move(s);
  return true;
}

bool JsonReader::skip_value(int depth) {
  if (depth > kMaxDepth) return fail("nesting too deep");
  switch (peek()) {
    case '{':
      return read_json_members(*this, [&](const std::string&) { return skip_value(depth + 1); });
    case '[':
      return read_json_elements(*this, [&](std::size_t) { return skip_value(depth + 1); });
    case '"':
      return scan_string(nullptr);
    case 't':
    case 'f': {
      bool b = false;
      return read(b);
    }
    case 'n':
      if (text_.substr(pos_, 4) == "null") {
        pos_ += 4;
        return true;
      }
      return fail("unexpected text");
    default: {
      Number n;
      return scan_number(n);
    }
  }
}

}  // namespace talvor
