#pragma once
// The strict JSON form of the settings files: one pretty writing form and one
// reader whose rules are stricter than general JSON libraries give (a
// duplicate key fails, integers are told from floats by their text, floats are
// written in their shortest form).
//
// Records take part by an overload found by argument-dependent lookup:
//   template <class Self, class F> void visit_fields(Self& record, F&& f);
// calls f(key, member) for every field in file order, and
//   constexpr bool fields_required(const Record*);
// says whether every field must be present when reading (otherwise a missing
// field keeps its default). Optionally,
//   constexpr JsonReader::IntegerToFloat integer_to_float(const Record*);
// says how the record's float fields read integers, whatever the enclosing
// text does.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "client/utf8.h"

namespace talvor {

// ---- text --------------------------------------------------------------------

// utf8_valid and utf8_repaired: client/utf8.h.

// ---- writing -------------------------------------------------------------------

void append_json_string(std::string& out, std::string_view text);
// Shortest form that reads back as the same float; NaN is written as 0.0 and
// infinities as the largest finite float, so the file stays readable.
void append_json_f32(std::string& out, float value);
void append_json_i32(std::string& out, std::int32_t value);
void append_json_bool(std::string& out, bool value);
void append_indent(std::string& out, int depth);

namespace json_detail {
template <class T>
concept Record = requires(T& r) {
  visit_fields(r, [](std::string_view, auto&) {});
  fields_required(static_cast<const T*>(nullptr));
};
template <class T>
concept ChoosesIntegerToFloat = requires { integer_to_float(static_cast<const T*>(nullptr)); };
}  // namespace json_detail

inline void write_json_value(std::string& out, bool v, int) { append_json_bool(out, v); }
inline void write_json_value(std::string& out, float v, int) { append_json_f32(out, v); }
inline void write_json_value(std::string& out, std::int32_t v, int) { append_json_i32(out, v); }
inline void write_json_value(std::string& out, const std::string& v, int) { append_json_string(out, v); }

template <json_detail::Record R>
void write_json_value(std::string& out, const R& record, int depth);

template <class T>
void write_json_value(std::string& out, const std::vector<T>& list, int depth) {
  if (list.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  bool first = true;
  for (const T& element : list) {
    out += first ? "\n" : ",\n";
    first = false;
    append_indent(out, depth + 1);
    write_json_value(out, element, depth + 1);
  }
  out += '\n';
  append_indent(out, depth);
  out += ']';
}

template <json_detail::Record R>
void write_json_value(std::string& out, const R& record, int depth) {
  out += '{';
  bool first = true;
  visit_fields(record, [&](std::string_view key, const auto& value) {
    out += first ? "\n" : ",\n";
    first = false;
    append_indent(out, depth + 1);
    append_json_string(out, key);
    out += ": ";
    write_json_value(out, value, depth + 1);
  });
  out += '\n';
  append_indent(out, depth);
  out += '}';
}

// ---- reading -------------------------------------------------------------------

// A cursor over one text. Every read skips white space first, stops at the
// first fault and keeps the first error; nothing is thrown.
class JsonReader {
 public:
  // Deeper nesting than this fails instead of exhausting the stack.
  static constexpr int kMaxDepth = 256;

  // How a float field reads a number written without fraction or exponent:
  // straight to the nearest float, or to double first (both forms are in use;
  // they differ only for some integers beyond 2^53).
  enum class IntegerToFloat { direct, through_double };

  explicit JsonReader(std::string_view text, IntegerToFloat integers = IntegerToFloat::direct)
      : text_(text), integers_(integers) {}

  IntegerToFloat integers() const { return integers_; }
  void set_integers(IntegerToFloat integers) { integers_ = integers; }

  void skip_ws();
  bool at_end() const { return pos_ >= text_.size(); }
  // The next byte after white space; 0 at the end.
  char peek();
  bool consume(char c);
  bool expect(char c, const char* what);
  // Records the first fault; returns false so callers can `return fail(...)`.
  bool fail(std::string_view what);
  const std::string& error() const { return error_; }

  bool read(bool& out);
  bool read(float& out);
  bool read(std::int32_t& out);
  bool read(std::string& out);
  // Any well-formed value, thrown away.
  bool skip_value(int depth);
  // Only white space may follow.
  bool expect_end();

 private:
  struct Number {
    std::string_view text;
    bool integral = true;  // no fraction and no exponent
  };
  bool scan_number(Number& out);
  bool read_hex4(std::uint32_t& out);
  bool scan_string(std::string* out);

  std::string_view text_;
  IntegerToFloat integers_;
  std::size_t pos_ = 0;
  std::string error_;
};

// Object members in any order: on_member(key) reads or skips the value.
template <class OnMember>
bool read_json_members(JsonReader& r, OnMember&& on_member) {
  if (!r.expect('{', "'{'")) return false;
  if (r.consume('}')) return true;
  for (;;) {
    std::string key;
    if (r.peek() != '"') return r.fail("expected a key");
    if (!r.read(key) || !r.expect(':', "':'") || !on_member(key)) return false;
    if (r.consume(',')) continue;
    if (r.consume('}')) return true;
    return r.fail("expected ',' or '}'");
  }
}

// Array elements: on_element(index) reads the value.
template <class OnElement>
bool read_json_elements(JsonReader& r, OnElement&& on_element) {
  if (!r.expect('[', "'['")) return false;
  if (r.consume(']')) return true;
  for (std::size_t index = 0;; ++index) {
    if (!on_element(index)) return false;
    if (r.consume(',')) continue;
    if (r.consume(']')) return true;
    return r.fail("expected ',' or ']'");
  }
}

inline bool read_json_value(JsonReader& r, bool& v, int) { return r.read(v); }
inline bool read_json_value(JsonReader& r, float& v, int) { return r.read(v); }
inline bool read_json_value(JsonReader& r, std::int32_t& v, int) { return r.read(v); }
inline bool read_json_value(JsonReader& r, std::string& v, int) { return r.read(v); }

template <json_detail::Record R>
bool read_json_value(JsonReader& r, R& out, int depth);
template <json_detail::Record R>
bool read_json_record(JsonReader& r, R& out, int depth);

template <class T>
bool read_json_value(JsonReader& r, std::vector<T>& out, int depth) {
  if (depth > JsonReader::kMaxDepth) return r.fail("nesting too deep");
  if (r.peek() != '[') return r.fail("expected a list");
  std::vector<T> list;
  const bool ok = read_json_elements(r, [&](std::size_t) {
    T element{};
    if (!read_json_value(r, element, depth + 1)) return false;
    list.push_back(std::move(element));
    return true;
  });
  if (ok) out = std::move(list);
  return ok;
}

// A record as an object (any member order, extra keys skipped, a repeated
// known key fails) or as an array of its values in field order.
template <json_detail::Record R>
bool read_json_value(JsonReader& r, R& out, int depth) {
  if (depth > JsonReader::kMaxDepth) return r.fail("nesting too deep");
  if constexpr (json_detail::ChoosesIntegerToFloat<R>) {
    // The record's own conversion holds for its fields only.
    const JsonReader::IntegerToFloat outer = r.integers();
    r.set_integers(integer_to_float(static_cast<const R*>(nullptr)));
    const bool ok = read_json_record(r, out, depth);
    r.set_integers(outer);
    return ok;
  } else {
    return read_json_record(r, out, depth);
  }
}

template <json_detail::Record R>
bool read_json_record(JsonReader& r, R& out, int depth) {
  constexpr bool required = fields_required(static_cast<const R*>(nullptr));
  R record{};
  std::size_t count = 0;
  visit_fields(record, [&](std::string_view, auto&) { ++count; });
  std::bitset<64> seen;

  const char first = r.peek();
  if (first == '{') {
    const bool ok = read_json_members(r, [&](const std::string& key) {
      bool known = false;
      bool ok = true;
      std::size_t i = 0;
      visit_fields(record, [&](std::string_view name, auto& field) {
        if (!known && name == key) {
          known = true;
          if (seen[i]) {
            ok = r.fail("duplicate key");
          } else {
            seen[i] = true;
            ok = read_json_value(r, field, depth + 1);
          }
        }
        ++i;
      });
      return known ? ok : r.skip_value(depth + 1);
    });
    if (!ok) return false;
    if (required && seen.count() != count) return r.fail("missing key");
  } else if (first == '[') {
    std::size_t given = 0;
    const bool ok = read_json_elements(r, [&](std::size_t index) {
      if (index >= count) return r.fail("too many elements");
      bool ok = true;
      std::size_t i = 0;
      visit_fields(record, [&](std::string_view, auto& field) {
        if (i++ == index) ok = read_json_value(r, field, depth + 1);
      });
      given = index + 1;
      return ok;
    });
    if (!ok) return false;
    if (required && given != count) return r.fail("too few elements");
  } else {
    return r.fail("expected an object or an array");
  }
  out = std::move(record);
  return true;
}

}  // namespace talvor
