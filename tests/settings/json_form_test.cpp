/*
 * Tests the JSON pieces the settings files rest on. append_json_f32 and append_json_string write
 * values, JsonReader reads numbers and strings and skips values, and utf8_valid and utf8_repaired
 * check and fix byte strings. Most cases are round trips: the text written for a value is pinned
 * exactly and must read back to the same bits, so both the chosen digits and the reader's rounding
 * are under test. Reading is strict: NaN, comments, leading zeros, trailing commas or invalid
 * UTF-8 fail with a non-empty error.
 */
#include "settings/json_form.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace talvor {
namespace {

constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::string f32_text(float v) {
  std::string out;
  append_json_f32(out, v);
  return out;
}

// Compares bit patterns rather than values, so 0.0 and -0.0 count as different, and a read that
// lands on a neighbouring float is caught.
std::uint32_t bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

struct NumberCase {
  float value;
  const char* text;
};

TEST(JsonForm, FloatNumberForms) {
  // Whole values keep a ".0". Fixed notation covers 0.000001 up to 1.5e12, while 1e13 and 9.99e-7
  // switch to exponent form. Each text is short, as 0.45 or 1.2, yet must still read back to the
  // same bits through JsonReader. The last three patterns require that reader-based check, with
  // the negative one showing the sign does not change the chosen digits.
  const NumberCase cases[] = {
      {80.0f, "80.0"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1e12f, "1000000000000.0"},
      {1.5e12f, "1500000000000.0"},
      {1e13f, "1e+13"},
      {1.5e-7f, "1.5e-7"},
      {0.000001f, "0.000001"},
      {9.99e-7f, "9.99e-7"},
      {0.45f, "0.45"},
      {0.0025f, "0.0025"},
      {1.2f, "1.2"},
      {-12.5f, "-12.5"},
      {4096.0f, "4096.0"},
      {123456.79f, "123456.79"},
      {kMax, "3.4028235e+38"},
      {-kMax, "-3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      // Read through double, the shortest digits of one float, 7.038531e-26,
      // give the next float up; a digit fewer than the shortest of that next
      // float reads back as it.
      {std::bit_cast<float>(0x15ae43fdu), "7.0385307e-26"},
      {std::bit_cast<float>(0x95ae43fdu), "-7.0385307e-26"},
      {std::bit_cast<float>(0x15ae43feu), "7.038531e-26"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f32_text(c.value), c.text) << c.text;
    JsonReader reader(c.text);
    // Seeded with 1.0, which no case expects, so a read that reports success without storing fails
    // the bit check.
    float back = 1.0f;
    ASSERT_TRUE(reader.read(back)) << c.text << ": " << reader.error();
    EXPECT_EQ(bits(back), bits(c.value)) << c.text;
  }
}

TEST(JsonForm, NonFiniteFloatsAreWrittenReadably) {
  // Plain JSON has no spelling for these. NaN is written as 0.0, and each infinity as the largest
  // float of its sign, so the file stays readable.
  EXPECT_EQ(f32_text(std::numeric_limits<float>::quiet_NaN()), "0.0");
  EXPECT_EQ(f32_text(kInf), "3.4028235e+38");
  EXPECT_EQ(f32_text(-kInf), "-3.4028235e+38");
}

TEST(JsonForm, FloatReadingAtTheEdgesOfTheRange) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  // Underflow is accepted and gives a zero of the input's sign, as 1e-50 and -1e-400 show, while
  // anything that rounds past kMax is rejected rather than clamped. kMax is 2^128 − 2^104, and the
  // long text after it is 2^128 − 2^103, the exact tie, which goes to the even 2^128 and so out of
  // range. 16777217 is 2^24 + 1, halfway between the floats 2^24 and 2^24 + 2, and ties to the
  // even 2^24.
  const Case cases[] = {
      {"8e1", true, 80.0f},
      {"800e-1", true, 80.0f},
      {"8E+1", true, 80.0f},
      {"-0", true, -0.0f},
      {"1e-50", true, 0.0f},
      {"-1e-400", true, -0.0f},
      {"3.4028235e+38", true, kMax},
      {"340282346638528859811704183484516925440", true, kMax},
      // Halfway to the next power of two rounds to infinity.
      {"340282356779733661637539395458142568448", false, 0},
      {"3.4028236e38", false, 0},
      {"1e39", false, 0},
      {"-1e39", false, 0},
      {"1e400", false, 0},
      {"1e99999999999999999999", false, 0},
      // An integer rounds straight to float; through double it would round twice.
      {"16777217", true, 16777216.0f},
  };
  for (const auto& c : cases) {
    JsonReader reader(c.text);
    float v = 1.0f;
    EXPECT_EQ(reader.read(v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bits(v), bits(c.value)) << c.text;
    } else {
      // A failed read must always say why.
      EXPECT_FALSE(reader.error().empty());
    }
  }
}

TEST(JsonForm, IntegersToFloatDirectOrThroughDouble) {
  // 2^60 + 2^36 + 1: just above the midpoint of two floats, but its nearest
  // double is the midpoint itself, which rounds to the even float 2^60.
  const char* text = "1152921573326323713";
  // Near 2^60, floats are 2^37 apart, so 2^60 + 2^36 is their midpoint. Doubles there are 256
  // apart, so the trailing +1 is lost, and the double is the midpoint exactly.
  float direct = 0, through_double = 0;
  JsonReader a(text);
  JsonReader b(text, JsonReader::IntegerToFloat::through_double);
  ASSERT_TRUE(a.read(direct));
  ASSERT_TRUE(b.read(through_double));
  // Read directly, the +1 leaves the value above the midpoint, so it rounds up to 2^60 + 2^37.
  EXPECT_EQ(direct, 0x1p60f + 0x1p37f);
  EXPECT_EQ(through_double, 0x1p60f);
  // The through_double mode still rejects the tie that rounds to infinity.
  JsonReader too_large("340282356779733661637539395458142568448", JsonReader::IntegerToFloat::through_double);
  EXPECT_FALSE(too_large.read(direct));
}

TEST(JsonForm, StringEscaping) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x0b", "\"\\u000b\""},
      {"\x7f", "\"\x7f\""},
      {"a/b", "\"a/b\""},
      {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", "\"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      // Bytes that are not UTF-8 become U+FFFD, one per maximal bad part.
      {"cam\xFF", "\"cam\xEF\xBF\xBD\""},
      {"ab\xE2\x82", "\"ab\xEF\xBF\xBD\""},
      {"\xE2\x82x", "\"\xEF\xBF\xBDx\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.json);
    // The reader gets the written text, so it sees the repaired string rather than the raw input,
    // which is why the check compares against utf8_repaired.
    JsonReader reader(out);
    std::string back;
    ASSERT_TRUE(reader.read(back)) << out << ": " << reader.error();
    EXPECT_EQ(back, utf8_repaired(c.text));
  }
}

TEST(JsonForm, StringReading) {
  struct Case {
    const char* json;
    bool ok;
    std::string value;
  };
  const Case cases[] = {
      {R"("\u0073ens")", true, "sens"},
      {R"("\u00e9\u00E9")", true, "\xC3\xA9\xC3\xA9"},
      {R"("\ud83d\ude00")", true, "\xF0\x9F\x98\x80"},
      {R"("\/")", true, "/"},
      {R"("\u0000")", true, std::string(1, '\0')},
      {R"("\ud800")", false, ""},
      {R"("\ud800x")", false, ""},
      {R"("\ud800\u0041")", false, ""},
      {R"("\udc00")", false, ""},
      {R"("\x")", false, ""},
      {R"("\u12")", false, ""},
      {R"("\u12g4")", false, ""},
      {"\"tab\there\"", false, ""},
      {"\"bad \xFF\"", false, ""},
      {"\"cut \xE2\x82\"", false, ""},
      {"\"unterminated", false, ""},
      {"\"ends in escape\\", false, ""},
      {"'single'", false, ""},
  };
  for (const auto& c : cases) {
    JsonReader reader(c.json);
    std::string v;
    EXPECT_EQ(reader.read(v), c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.json;
    }
  }
}

TEST(JsonForm, SkippedValuesMustBeWellFormed) {
  const char* good[] = {"null", "true", "[1, {\"a\": [[], {}]}, \"x\"]", "1e39", "-0.5E-3", "{}"};
  for (const char* text : good) {
    JsonReader reader(text);
    // Passes only if skip_value consumes one whole well-formed value and expect_end finds nothing
    // after it. 1e39 passes here, though it fails as a float read, so a skipped number is not
    // range-checked.
    EXPECT_TRUE(reader.skip_value(0) && reader.expect_end()) << text << ": " << reader.error();
  }
  const char* bad[] = {"nul", "[1,]", "{\"a\" 1}", "{\"a\": 1,}", "01", "1.", ".5", "+1", "-", "1e",
                       "NaN", "Infinity", "[", "{", "{1: 2}", "/* c */ 1", ""};
  for (const char* text : bad) {
    JsonReader reader(text);
    EXPECT_FALSE(reader.skip_value(0) && reader.expect_end()) << text;
  }
  // 100000 nested arrays must be refused, with an error that mentions deep.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  JsonReader reader(deep);
  EXPECT_FALSE(reader.skip_value(0));
  EXPECT_NE(reader.error().find("deep"), std::string::npos);
}

TEST(JsonForm, Utf8Validity) {
  EXPECT_TRUE(utf8_valid(""));
  EXPECT_TRUE(utf8_valid("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"));
  // Each of these fails validation, and repairing it must give text that passes.
  for (const char* bad : {"\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
                          "\xC3", "\xFF"}) {
    EXPECT_FALSE(utf8_valid(bad)) << bad;
    EXPECT_TRUE(utf8_valid(utf8_repaired(bad)));
  }
}

}  // namespace
}  // namespace talvor
