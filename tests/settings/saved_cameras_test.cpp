/*
 * Tests the saved camera-view list: saved_cameras_to_json writes a list of SavedCamera records,
 * and saved_cameras_from_json reads it back into the same list or an error. Writing is checked
 * against golden files byte for byte. Reading accepts each record either as an object with keys in
 * any order or as a positional array, and rejects missing, duplicated, mistyped or wrong-length
 * parts. The text helpers build a valid record with one part swapped out, so each reading case
 * differs from a good text in a single place.
 */
#include "settings/saved_cameras.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "settings_test_util.h"

namespace talvor {
namespace {

// Builds a record from its identifier, name and pose, taking attitude before coord, as PovJson
// does.
SavedCamera view(std::string id, std::string name, Attitude a, Coord c) {
  return SavedCamera{std::move(id), std::move(name), PovJson{a, c}};
}

struct GoldenCase {
  const char* file;
  std::vector<SavedCamera> views;
};

TEST(SavedCameras, WrittenTextMatchesGoldenFiles) {
  const GoldenCase cases[] = {
      {"saved_cameras_0.json", {}},
      {"saved_cameras_1.json", {view("pilot", "Pilot", {0.0f, -12.5f, 3.25f}, {0.1f, -0.05f, 0.0f})}},
      {"saved_cameras_2.json",
       {view("pilot", "Pilot", {}, {}),
        view("co-pilot", "Co-Pilot \"right\"", {1.5f, 270.0f, -8.0f}, {0.55f, 1e-7f, -1234.5f})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string golden = test::read_text(test::golden(c.file));
    ASSERT_FALSE(golden.empty());
    // The whole written text must equal the file, spacing and number forms included, and that same
    // text must read back to the list it came from.
    EXPECT_EQ(saved_cameras_to_json(c.views), golden);
    auto back = saved_cameras_from_json(golden);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, c.views);
  }
}

TEST(SavedCameras, NonFiniteNumbersAreWrittenAsReadableValues) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kMax = std::numeric_limits<float>::max();
  // A NaN of either sign reads back as 0.0, and the infinities as kMax with their signs. Because
  // -0.0 == 0.0, signbit is needed to check that z kept its sign.
  const auto text = saved_cameras_to_json({view("pilot", "Pilot", {kNaN, kInf, -kInf}, {-kNaN, 1.0f, -0.0f})});
  auto back = saved_cameras_from_json(text);
  ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
  ASSERT_EQ(back->size(), 1u);
  const PovJson& pov = (*back)[0].pov;
  EXPECT_EQ(pov.attitude, (Attitude{0.0f, kMax, -kMax}));
  EXPECT_EQ(pov.coord, (Coord{0.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(std::signbit(pov.coord.z));
}

// Whole numbers that must read as the floats 1 to 6 held by the expected record.
constexpr const char* kAttitude = R"({"roll": 1, "heading": 2, "pitch": 3})";
constexpr const char* kCoord = R"({"x": 4, "y": 5, "z": 6})";

std::string view_object(const std::string& members) { return "{" + members + "}"; }

// The default arguments give a valid pose, so a case can replace just the attitude or just the
// coord.
std::string pov_object(const std::string& attitude = kAttitude, const std::string& coord = kCoord) {
  return R"({"attitude": )" + attitude + R"(, "coord": )" + coord + "}";
}

std::string full_view(const std::string& id = "pilot") {
  return view_object(R"("identifier": ")" + id + R"(", "name": "Pilot", "pov": )" + pov_object());
}

TEST(SavedCameras, ReadingRules) {
  const SavedCamera expected = view("pilot", "Pilot", {1, 2, 3}, {4, 5, 6});
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    std::vector<SavedCamera> views = {};
  };
  // Records may be objects or arrays of identifier, name and pov. The pov holds attitude then
  // coord, three numbers each. Unknown keys are skipped only when well formed. Two identical
  // records are both kept, but a key repeated inside one record fails. Camera numbers read
  // integers through double, so the large integer 2^60 + 2^36 + 1 becomes 0x1p60, not the 0x1p60 +
  // 0x1p37 a direct read gives.
  const Case cases[] = {
      {"empty list", "[]", true},
      {"empty list with white space", " \r\n\t[ \n ]\n ", true},
      {"one view", "[" + full_view() + "]", true, {expected}},
      {"keys in any order",
       R"([{"pov": {"coord": {"z": 6, "y": 5, "x": 4}, "attitude": {"pitch": 3, "heading": 2, "roll": 1}},)"
       R"( "name": "Pilot", "identifier": "pilot"}])",
       true,
       {expected}},
      {"extra keys are skipped",
       R"([{"identifier": "pilot", "zoom": [1, {"a": null}], "name": "Pilot", "pov": )"
       R"({"attitude": {"roll": 1, "heading": 2, "pitch": 3, "yaw": 9}, "coord": )" +
           std::string(kCoord) + R"(, "fov": 60}}])",
       true,
       {expected}},
      {"records as arrays", R"([["pilot", "Pilot", [[1, 2, 3], [4, 5, 6]]]])", true, {expected}},
      {"numbers with fraction and exponent",
       R"([["pilot", "Pilot", [[1.0, 2e0, 30e-1], [0.4e1, 5, 6.0]]]])", true, {expected}},
      {"large integer through double", R"([["pilot", "Pilot", [[1152921573326323713, 2, 3], [4, 5, 6]]]])", true,
       {view("pilot", "Pilot", {0x1p60f, 2, 3}, {4, 5, 6})}},
      {"two views for one seat", "[" + full_view() + ", " + full_view() + "]", true, {expected, expected}},

      {"empty text", "", false},
      {"an object, not a list", full_view(), false},
      {"second list after the first", "[] []", false},
      {"stray comma after the list", "[],", false},
      {"comment after the list", "[] //", false},
      {"trailing comma in the list", "[" + full_view() + ",]", false},
      {"view without pov", R"([{"identifier": "pilot", "name": "Pilot"}])", false},
      {"attitude without heading",
       "[" + view_object(R"("identifier": "pilot", "name": "Pilot", "pov": )" +
                         pov_object(R"({"roll": 1, "pitch": 3})")) +
           "]",
       false},
      {"coord without z",
       "[" + view_object(R"("identifier": "pilot", "name": "Pilot", "pov": )" +
                         pov_object(kAttitude, R"({"x": 4, "y": 5})")) +
           "]",
       false},
      {"key twice", R"([{"identifier": "a", "identifier": "a", "name": "n", "pov": )" + pov_object() + "}]", false},
      {"record array too short", R"([["pilot", "Pilot"]])", false},
      {"record array too long", R"([["pilot", "Pilot", [[1, 2, 3], [4, 5, 6]], 1]])", false},
      {"attitude array too short", R"([["pilot", "Pilot", [[1, 2], [4, 5, 6]]]])", false},
      {"number for a text", R"([[1, "Pilot", [[1, 2, 3], [4, 5, 6]]]])", false},
      {"text for a number", R"([["pilot", "Pilot", [["1", 2, 3], [4, 5, 6]]]])", false},
      {"null for a number", R"([["pilot", "Pilot", [[null, 2, 3], [4, 5, 6]]]])", false},
      {"boolean for a number", R"([["pilot", "Pilot", [[true, 2, 3], [4, 5, 6]]]])", false},
      {"number beyond the float range", R"([["pilot", "Pilot", [[1e39, 2, 3], [4, 5, 6]]]])", false},
      {"view as a text", R"(["pilot"])", false},
      {"malformed extra value", R"([{"identifier": "pilot", "x": [1,], "name": "Pilot", "pov": )" + pov_object() + "}]",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = saved_cameras_from_json(c.text);
    // On a mismatch, the message shows the read error, or "read" when a text meant to fail was
    // accepted.
    ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? std::string("read") : r.error());
    if (c.ok) {
      EXPECT_EQ(*r, c.views);
    }
  }
}

TEST(SavedCameras, ExtraKeysAreGoneWhenWrittenBack) {
  auto r = saved_cameras_from_json(R"([{"identifier": "pilot", "name": "Pilot", "fov": 60, "pov": )" +
                                   pov_object() + "}]");
  ASSERT_TRUE(r.ok()) << r.error();
  const std::string text = saved_cameras_to_json(*r);
  EXPECT_EQ(text.find("fov"), std::string::npos);
  // The integer 1 from the text comes back out as 1.0, and the skipped fov key is not written
  // back.
  EXPECT_NE(text.find("\"roll\": 1.0,"), std::string::npos);
}

}  // namespace
}  // namespace talvor
