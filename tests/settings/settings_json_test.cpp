/*
 * Tests the settings record: settings_to_json appends a Saved record as indented JSON, and
 * settings_from_json reads an object or positional array back into a Saved. Keys the text lacks
 * keep their settings_defaults values. The golden file and layout checks fix the exact text. The
 * reading-rules table marks where the reader is lenient (missing, unknown or reordered keys, short
 * arrays) and where it is strict (known duplicates, wrong kinds, integer rules, malformed JSON). A
 * seeded generator then drives write-read-write round trips over every field, including invalid
 * UTF-8 and arbitrary finite float bits.
 */
#include "settings/settings_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <cmath>
#include <cstring>
#include <random>

#include "settings/json_form.h"
#include "settings_test_util.h"

namespace talvor {
namespace {

// Collects the appending writer's output in a fresh string.
std::string to_json(const Saved& s) {
  std::string out;
  settings_to_json(s, out);
  return out;
}

// Lets a case name only the fields it changes from the defaults.
Saved defaults_with(const std::function<void(Saved&)>& change) {
  Saved s = settings_defaults();
  change(s);
  return s;
}

TEST(SettingsJson, DefaultRecordMatchesGoldenFile) {
  const std::string golden = test::read_text(test::golden("settings_defaults.json"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(to_json(settings_defaults()), golden);
  auto back = settings_from_json(golden);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, settings_defaults());
}

// The writer appends after what the buffer already holds instead of clearing it. The record opens
// with a brace and a newline, and ends on the closing brace with no newline after it.
TEST(SettingsJson, WritingAppendsToTheBuffer) {
  std::string out = "x";
  settings_to_json(settings_defaults(), out);
  EXPECT_EQ(out.substr(0, 3), "x{\n");
  EXPECT_EQ(out.back(), '}');
}

TEST(SettingsJson, NestedRecordsWrittenOneLevelDeeper) {
  // This record starts from the default constructor, not settings_defaults. Each nesting level
  // adds two spaces: top-level members sit at two, a list entry's brace at four, its members at
  // six and a tuning's members at eight.
  Saved s;
  CustomPreset preset{"Mine", Tuning{}};
  preset.tuning.sens_yaw = 12.5f;
  s.custom_presets = {preset};
  s.sensitivities = {{"Cessna", 0.5f, 2.0f}};
  s.hotkeys = {{"recenter", "Ctrl+Alt+R"}};
  // A negative button number must survive the write and the read unchanged.
  s.controller_mappings = {{"tracker.toggle", -3}, {"b", 7}};
  const std::string text = to_json(s);
  EXPECT_NE(text.find("  \"custom_presets\": [\n    {\n      \"name\": \"Mine\",\n      \"tuning\": {\n"
                      "        \"smooth_transitions\": true,\n"),
            std::string::npos);
  EXPECT_NE(text.find("        \"sens_yaw\": 12.5,\n"), std::string::npos);
  // ac_dwell is the tuning's last member, so it has no trailing comma. The "]," after the list
  // shows more top-level members follow.
  EXPECT_NE(text.find("        \"ac_dwell\": 1.0\n      }\n    }\n  ],\n"), std::string::npos);
  EXPECT_NE(text.find("  \"sensitivities\": [\n    {\n      \"aircraft\": \"Cessna\",\n      \"tracking\": 0.5,\n"
                      "      \"glance\": 2.0\n    }\n  ],\n"),
            std::string::npos);
  EXPECT_NE(text.find("  \"hotkeys\": [\n    {\n      \"action\": \"recenter\",\n      \"combo\": \"Ctrl+Alt+R\"\n"
                      "    }\n  ],\n"),
            std::string::npos);
  EXPECT_NE(text.find("      \"button\": -3\n    },\n    {\n      \"command\": \"b\",\n"), std::string::npos);
  auto back = settings_from_json(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, s);
}

TEST(SettingsJson, ReadsKeysInAnyOrderAndTheArrayForm) {
  Saved s = defaults_with([](Saved& s) {
    s.sens_yaw = 33.0f;
    s.camera_name = "Cam";
    s.hotkeys = {{"a", "b"}};
  });
  // The written text reversed member by member.
  const std::string text = to_json(s);
  std::vector<std::string> members;
  // Members are split at a comma, newline, two-space indent and quote. Only a top-level separator
  // matches this, since nested members are indented further. Each piece keeps its own indent and
  // key.
  std::size_t start = 2;  // after "{\n"
  for (;;) {
    std::size_t end = text.find(",\n  \"", start);
    if (end == std::string::npos) {
      // The last member runs up to the closing "\n}", whose two characters are dropped here.
      members.push_back(text.substr(start, text.size() - 2 - start));
      break;
    }
    members.push_back(text.substr(start, end - start));
    // Skips the comma and newline, so the next piece starts at its indent.
    start = end + 2;
  }
  // For this record the writer emits 59 top-level members, and the array form must have exactly
  // that many positions.
  ASSERT_EQ(members.size(), 59u);
  std::string reversed = "{";
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    reversed += (it == members.rbegin() ? "\n" : ",\n") + *it;
  }
  reversed += "\n}";
  auto back = settings_from_json(reversed);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, s);

  // The same values as an array in key order.
  std::string array = "[";
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Cutting after the first ": " leaves only the value. The values in written order form the
    // positional array.
    array += (i ? "," : "") + members[i].substr(members[i].find(": ") + 2);
  }
  auto from_array = settings_from_json(array + "]");
  ASSERT_TRUE(from_array.ok()) << from_array.error();
  EXPECT_EQ(*from_array, s);
  EXPECT_FALSE(settings_from_json(array + ", 1]").ok()) << "a 60th element";
}

// expect edits a defaults record into what the text should read as. The default edit does nothing,
// meaning the text reads as the unchanged defaults.
struct ReadCase {
  const char* name;
  std::string text;
  bool ok;
  std::function<void(Saved&)> expect = [](Saved&) {};
};

TEST(SettingsJson, ReadingRules) {
  // 5000 nested arrays under an unknown key: a value that is only skipped must still fail for its
  // depth.
  const std::string deep = "{\"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
  // The integer-for-a-float case expects the unchanged defaults, so the default sens_yaw must
  // already be 80.0. Keys match exactly and case-sensitively, but only after escapes are decoded.
  // Unknown keys may repeat and hold any well-formed value, even one beyond the float range. A
  // known key may not repeat, even with an equal value or spelled through an escape. In the array
  // form, "[[], true]" fills the first two positions, and any positions not given keep their
  // defaults.
  const ReadCase cases[] = {
      {"empty object", "{}", true},
      {"empty array", "[]", true},
      {"white space around", " \t\r\n{}\r\n  ", true},
      {"integer for a float", R"({"sens_yaw": 80})", true},
      {"exponent for a float", R"({"sens_yaw": 4e1})", true, [](Saved& s) { s.sens_yaw = 40.0f; }},
      {"i32 key", R"({"camera_resolution": 1})", true, [](Saved& s) { s.camera_resolution = 1; }},
      {"i32 smallest", R"({"glance_mode": -2147483648})", true, [](Saved& s) { s.glance_mode = INT32_MIN; }},
      {"i32 largest", R"({"output_mode": 2147483647})", true, [](Saved& s) { s.output_mode = INT32_MAX; }},
      {"key differing in case is extra", R"({"Sens_Yaw": 5})", true},
      {"key spelled with an escape", R"({"\u0073ens_yaw": 5})", true, [](Saved& s) { s.sens_yaw = 5.0f; }},
      {"extra key holding nested values", R"({"x": {"a": [1, [true, null], {"b": "c"}]}, "dz_z": 1})", true,
       [](Saved& s) { s.dz_z = 1.0f; }},
      {"same extra key twice", R"({"x": 1, "x": 2})", true},
      {"huge number in an extra key", R"({"x": 1e39})", true},
      {"largest float", R"({"gamma": 3.4028235e+38})", true,
       [](Saved& s) { s.gamma = std::numeric_limits<float>::max(); }},
      {"large integer straight to float", R"({"gamma": 1152921573326323713})", true,
       [](Saved& s) { s.gamma = 0x1p60f + 0x1p37f; }},
      {"large integer in a preset's tuning through double",
       R"({"custom_presets": [{"name": "P", "tuning": {"gamma": 1152921573326323713}}], "gamma": 1152921573326323713})",
       true,
       [](Saved& s) {
         // A preset's tuning reads large integers through double, giving 2^60, while the same text
         // for the top-level gamma reads directly and gives 2^60 + 2^37.
         Tuning t;
         t.gamma = 0x1p60f;
         s.custom_presets = {{"P", t}};
         s.gamma = 0x1p60f + 0x1p37f;
       }},
      {"large integer in an aircraft sensitivity through double",
       R"({"sensitivities": [["C172", 1152921573326323713, 1152921573326323713]]})", true,
       [](Saved& s) { s.sensitivities = {{"C172", 0x1p60f, 0x1p60f}}; }},
      {"text with escapes", R"({"camera_name": "a\"b\\c\td\u00e9\ud83d\ude00\/"})", true,
       [](Saved& s) { s.camera_name = "a\"b\\c\td\xC3\xA9\xF0\x9F\x98\x80/"; }},
      {"short array form", "[[], true]", true, [](Saved& s) { s.xcamera_hint_shown = true; }},
      {"preset with an empty tuning", R"({"custom_presets": [{"name": "P", "tuning": {}}]})", true,
       [](Saved& s) { s.custom_presets = {{"P", Tuning{}}}; }},
      {"preset as an array", R"({"custom_presets": [["P", {"glance_mode": 1}]]})", true,
       [](Saved& s) {
         // As an array, a preset is exactly its name then its tuning. The tuning sets only the
         // fields it names, and the rest keep their Tuning defaults.
         Tuning t;
         t.glance_mode = 1;
         s.custom_presets = {{"P", t}};
       }},
      {"tuning skips keys that are not its own",
       R"({"custom_presets": [{"tuning": {"pause_on_interaction": true, "sens_yaw": 1}, "name": "P"}]})", true,
       [](Saved& s) {
         // pause_on_interaction is not a Tuning member, so inside a tuning it is skipped like any
         // unknown key, while sens_yaw is read.
         Tuning t;
         t.sens_yaw = 1.0f;
         s.custom_presets = {{"P", t}};
       }},
      {"tuning as a short array", R"({"custom_presets": [["P", [false]]]})", true,
       [](Saved& s) {
         // A one-element tuning array sets only its first position, smooth_transitions, which is
         // also the first tuning member in the written layout.
         Tuning t;
         t.smooth_transitions = false;
         s.custom_presets = {{"P", t}};
       }},
      {"aircraft sensitivity with only the name", R"({"sensitivities": [{"aircraft": "C172"}, {}]})", true,
       [](Saved& s) { s.sensitivities = {{"C172", 1.0f, 1.0f}, {"", 1.0f, 1.0f}}; }},
      {"button mapping as a one-element array", R"({"controller_mappings": [["tracker.toggle"]]})", true,
       [](Saved& s) { s.controller_mappings = {{"tracker.toggle", 0}}; }},
      {"hotkeys as arrays and objects", R"({"hotkeys": [["a", "b"], {"combo": "c"}, []]})", true,
       [](Saved& s) { s.hotkeys = {{"a", "b"}, {"", "c"}, {"", ""}}; }},

      {"empty text", "", false},
      {"white space only", " \n\t", false},
      {"byte-order mark", "\xEF\xBB\xBF{}", false},
      {"not an object", "\"text\"", false},
      {"null record", "null", false},
      {"trailing comma", R"({"sens_yaw": 80,})", false},
      {"trailing comma in a list", R"({"hotkeys": [{},]})", false},
      {"missing comma", R"({"sens_yaw": 80 "gamma": 1})", false},
      {"missing colon", R"({"sens_yaw" 80})", false},
      {"text after the record", "{} x", false},
      {"second record", "{}{}", false},
      {"comma after the record", "{},", false},
      {"duplicate key with equal values", R"({"sens_yaw": 80, "sens_yaw": 80})", false},
      {"duplicate key through an escape", R"({"gamma": 1, "g\u0061mma": 1})", false},
      {"number for a text", R"({"xplane_port": 8086})", false},
      {"text for a number", R"({"sens_yaw": "80"})", false},
      {"bool for a float", R"({"sens_yaw": true})", false},
      {"number for a bool", R"({"fixed_fps": 1})", false},
      {"null for a text", R"({"camera_name": null})", false},
      {"null for a list", R"({"hotkeys": null})", false},
      {"object for a list", R"({"hotkeys": {}})", false},
      {"i32 with a fraction", R"({"camera_resolution": 1.0})", false},
      {"i32 with an exponent", R"({"camera_resolution": 1e0})", false},
      {"i32 minus zero", R"({"camera_resolution": -0})", false},
      {"i32 too large", R"({"camera_resolution": 2147483648})", false},
      {"i32 too small", R"({"camera_resolution": -2147483649})", false},
      {"float beyond the range", R"({"sens_yaw": 1e39})", false},
      {"leading zero", R"({"sens_yaw": 080})", false},
      {"NaN literal", R"({"sens_yaw": NaN})", false},
      {"Infinity literal", R"({"sens_yaw": Infinity})", false},
      {"single quotes", R"({'sens_yaw': 80})", false},
      {"comment", "{/* c */}", false},
      {"unterminated string", R"({"camera_name": "abc)", false},
      {"unterminated object", R"({"sens_yaw": 80)", false},
      {"unterminated list", R"({"hotkeys": [)", false},
      {"invalid escape", R"({"camera_name": "\q"})", false},
      {"lone surrogate", R"({"camera_name": "\ud800"})", false},
      {"raw control character", "{\"camera_name\": \"a\tb\"}", false},
      {"invalid UTF-8 in a text", "{\"camera_name\": \"\xC3\"}", false},
      {"invalid UTF-8 in an extra key", "{\"x\xFF\": 1}", false},
      {"malformed extra value", R"({"x": [1,]})", false},
      {"deep nesting", deep, false},
      {"array element of the wrong kind", "[[], 1]", false},
      {"tuning glance_mode 1.5", R"({"custom_presets": [{"name": "P", "tuning": {"glance_mode": 1.5}}]})", false},
      {"tuning glance_mode 1.0", R"({"custom_presets": [{"name": "P", "tuning": {"glance_mode": 1.0}}]})", false},
      {"preset without tuning", R"({"custom_presets": [{"name": "P"}]})", false},
      {"preset without name", R"({"custom_presets": [{"tuning": {}}]})", false},
      {"preset as a one-element array", R"({"custom_presets": [["P"]]})", false},
      {"preset as a three-element array", R"({"custom_presets": [["P", {}, 1]]})", false},
      {"preset with name twice", R"({"custom_presets": [{"name": "P", "name": "P", "tuning": {}}]})", false},
      {"preset as a text", R"({"custom_presets": ["P"]})", false},
      {"mapping as a number", R"({"controller_mappings": [3]})", false},
      {"mapping button beyond i32", R"({"controller_mappings": [{"button": 4294967295}]})", false},
      {"mapping with three elements", R"({"controller_mappings": [["a", 1, 2]]})", false},
      {"tuning holding a null", R"({"custom_presets": [["P", {"gamma": null}]]})", false},
  };
  // On success, the whole record is compared, so a stray change to any untouched field fails too.
  // The failing cases show i32 fields reject a fraction, an exponent, -0 and anything outside the
  // 32-bit range. A preset needs both a name and a tuning. Sensitivities, mappings and hotkeys
  // fill missing parts with an empty name, 1.0 factors or button 0 instead. Every failure must
  // carry a non-empty error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = settings_from_json(c.text);
    ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? std::string("read") : r.error());
    if (c.ok) {
      Saved expected = settings_defaults();
      c.expect(expected);
      EXPECT_EQ(*r, expected);
    } else {
      EXPECT_FALSE(r.error().empty());
    }
  }
}

// ---- randomised round trip -------------------------------------------------

class RandomSaved {
 public:
  // A fixed seed makes every run produce the same records, so a failure can be reproduced.
  explicit RandomSaved(unsigned seed) : rng_(seed) {}

  // Sets every field from the generator in a fixed order, so one seed always yields the same
  // sequence of records. Lists get 0 to 3 entries, and the integer and bool fields take any value.
  Saved make() {
    Saved s;
    fill(s.custom_presets, [&] { return CustomPreset{text(), tuning()}; });
    s.xcamera_hint_shown = flag();
    s.send_crash_reports = flag();
    s.dial_hint_shown = flag();
    s.camera_resolution = i32();
    s.smooth_transitions = flag();
    s.transition_speed = f32();
    s.angular_scale = f32();
    s.position_scale = f32();
    s.glance_mode = i32();
    s.sens_yaw = f32();
    s.sens_pitch = f32();
    s.sens_roll = f32();
    s.smoothing = f32();
    s.gamma = f32();
    s.max_yaw = f32();
    s.max_pitch = f32();
    s.max_roll = f32();
    s.pause_on_interaction = flag();
    s.pos_x = f32();
    s.pos_y = f32();
    s.pos_z = f32();
    s.pos_gamma = f32();
    s.dz_yaw = f32();
    s.dz_pitch = f32();
    s.dz_roll = f32();
    s.dz_x = f32();
    s.dz_y = f32();
    s.dz_z = f32();
    s.eye_tracking = flag();
    s.eye_max_offset = f32();
    s.eye_gain = f32();
    s.eye_dwell = f32();
    s.auto_center = flag();
    s.ac_angle = f32();
    s.ac_pos = f32();
    s.ac_dwell = f32();
    s.auto_pause = flag();
    s.auto_pause_delay = f32();
    s.glance_sensitivity = f32();
    s.intervention = f32();
    fill(s.sensitivities, [&] { return AircraftSensitivity{text(), f32(), f32()}; });
    fill(s.hotkeys, [&] { return HotkeyBinding{text(), text()}; });
    s.controller_enabled = flag();
    fill(s.controller_mappings, [&] { return ButtonMapping{text(), i32()}; });
    s.camera_anim_speed = f32();
    s.adaptive_fps = flag();
    s.fixed_fps = flag();
    s.target_fps = f32();
    s.direct_datarefs = flag();
    s.custom_connection = flag();
    s.output_mode = i32();
    s.fps_source = i32();
    s.camera_name = text();
    s.preset_name = text();
    s.xplane_host = text();
    s.xplane_port = text();
    s.connection_mode = i32();
    s.xplane_udp_port = text();
    return s;
  }

 private:
  Tuning tuning() {
    Tuning t;
    t.smooth_transitions = flag();
    t.glance_mode = i32();
    t.sens_yaw = f32();
    t.pos_gamma = f32();
    t.eye_tracking = flag();
    t.ac_pos = f32();
    t.ac_dwell = f32();
    return t;
  }
  template <class T, class Make>
  void fill(std::vector<T>& list, Make make) {
    for (int n = static_cast<int>(rng_() % 4); n > 0; --n) list.push_back(make());
  }
  bool flag() { return rng_() & 1; }
  // Reinterprets a full 32-bit draw, so negatives and both extremes occur.
  std::int32_t i32() { return static_cast<std::int32_t>(rng_()); }
  // Redraws on NaN or infinity, because the writer replaces those with 0.0 or kMax, and they could
  // not read back unchanged.
  float f32() {
    for (;;) {  // any finite bit pattern: denormals, both zeros, extremes
      const std::uint32_t b = static_cast<std::uint32_t>(rng_());
      float f;
      std::memcpy(&f, &b, sizeof f);
      if (std::isfinite(f)) return f;
    }
  }
  std::string text() {
    // The pieces mix characters that need escaping, a NUL, and byte runs that are not valid UTF-8
    // on their own, so the writer's repair path is exercised. A text joins 0 to 7 random pieces.
    static const std::string pieces[] = {"a", "Z", " ", "\"", "\\", "/", "\t", "\n", std::string(1, '\0'),
                                         "\x1f", "\x7f", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                         "\xFF", "\xC3", "\xE2\x82", "\xED\xA0\x80", "\x80"};
    std::string s;
    for (int n = static_cast<int>(rng_() % 8); n > 0; --n) s += pieces[rng_() % std::size(pieces)];
    return s;
  }
  std::mt19937 rng_;
};

// What a text reads back as once written.
void repair_texts(Saved& s) {
  // Mirrors the writer's repair on every string field of Saved. A string field left out of this
  // list would make records compare unequal whenever it drew invalid bytes.
  for (auto& p : s.custom_presets) p.name = utf8_repaired(p.name);
  for (auto& a : s.sensitivities) a.aircraft = utf8_repaired(a.aircraft);
  for (auto& h : s.hotkeys) {
    h.action = utf8_repaired(h.action);
    h.combo = utf8_repaired(h.combo);
  }
  for (auto& m : s.controller_mappings) m.command = utf8_repaired(m.command);
  for (std::string* t : {&s.camera_name, &s.preset_name, &s.xplane_host, &s.xplane_port, &s.xplane_udp_port}) {
    *t = utf8_repaired(*t);
  }
}

TEST(SettingsJson, RandomRecordsReadBackAsWritten) {
  // Each of the 300 records is written, read, compared with its repaired original, then written
  // again.
  RandomSaved random(20261217);
  for (int i = 0; i < 300; ++i) {
    const Saved original = random.make();
    const std::string text = to_json(original);
    auto back = settings_from_json(text);
    ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
    // Texts are repaired first, because the written text already holds a replacement character in
    // place of each invalid byte run.
    Saved expected = original;
    repair_texts(expected);
    EXPECT_EQ(*back, expected);
    // Equal text also tells -0.0 from 0.0.
    EXPECT_EQ(to_json(*back), text);
  }
}

}  // namespace
}  // namespace talvor
