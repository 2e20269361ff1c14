#include "camera_panel/saved_views.h"

#include <gtest/gtest.h>

#include "settings/json_form.h"
#include "temp_dir.h"

namespace talvor {
namespace {

SavedCamera view(const char* id, const char* name, float heading) {
  SavedCamera v;
  v.identifier = id;
  v.name = name;
  v.pov.attitude.heading = heading;
  v.pov.coord = Coord{0.5f, -0.25f, 1.0f};
  return v;
}

TEST(SavedViewsPath, Table) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Cessna 172SP", "Cessna 172SP.json"},
      {"A/B:C (x)", "A_B_C _x_.json"},
      {"../x", "___x.json"},
      {"..\\..\\etc", "______etc.json"},
      {"Caf\u00e9 \u00dcber-Flieger_2", "Caf\u00e9 \u00dcber-Flieger_2.json"},
      {"\u4e2d\u6587 737", "\u4e2d\u6587 737.json"},
      {"", "unknown.json"},
      {"    ", "unknown.json"},
      {"  Baron 58  ", "Baron 58.json"},
      {"a\tb", "a_b.json"},
      {"\xff\xfe", "__.json"},
      {"x\u00a0y", "x_y.json"},
  };
  const std::filesystem::path dir = "/cfg/cameras";
  for (const auto& [aircraft, file] : cases) {
    const auto p = saved_views_path(dir, aircraft);
    EXPECT_EQ(p.parent_path(), dir) << aircraft;
    EXPECT_EQ(p.filename().string(), file) << aircraft;
  }
}

TEST(SavedViewsFile, SaveWritesTheExactTextAndLoadsItBack) {
  test::TempDir tmp;
  const auto dir = tmp.path / "deep" / "cameras";
  const std::vector<SavedCamera> views{view("pilot", "Pilot", 12.5f)};
  ASSERT_TRUE(saved_views_save(dir, "A/B", views));
  EXPECT_EQ(test::read_text(dir / "A_B.json"),
            "[\n  {\n    \"identifier\": \"pilot\",\n    \"name\": \"Pilot\",\n    \"pov\": {\n"
            "      \"attitude\": {\n        \"roll\": 0.0,\n        \"heading\": 12.5,\n        \"pitch\": 0.0\n"
            "      },\n      \"coord\": {\n        \"x\": 0.5,\n        \"y\": -0.25,\n        \"z\": 1.0\n      }\n"
            "    }\n  }\n]");
  EXPECT_EQ(saved_views_load(dir, "A/B"), views);
  ASSERT_TRUE(saved_views_save(dir, "A/B", {}));
  EXPECT_EQ(test::read_text(dir / "A_B.json"), "[]");
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(SavedViewsFile, LongAircraftNamesAreSavedAndLoadedBack) {
  // Names longer than a file name may be: each still gets a file of its own.
  test::TempDir tmp;
  const auto dir = tmp.path / "cameras";
  const std::string two_byte = "\u00e9";
  const std::vector<std::string> names{std::string(240, 'a'), std::string(250, 'b'), std::string(400, 'c'),
                                       std::string(1, 'x') + [&] {
                                         std::string s;
                                         for (int i = 0; i < 200; ++i) s += two_byte;
                                         return s;
                                       }()};
  for (const std::string& name : names) {
    const std::vector<SavedCamera> views{view("pilot", "Pilot", static_cast<float>(name.size()))};
    ASSERT_TRUE(saved_views_save(dir, name, views)) << name.size();
    EXPECT_EQ(saved_views_load(dir, name), views) << name.size();
    const std::string file = saved_views_path(dir, name).filename().string();
    EXPECT_LE(file.size(), 255u);
    EXPECT_TRUE(utf8_valid(file)) << file;
  }
}

TEST(SavedViewsFile, BadFilesLoadAsNoViews) {
  test::TempDir tmp;
  const std::vector<std::pair<std::string, std::string>> cases{
      {"truncated", "[\n  {\n    \"identifier\": \"pil"},
      {"not utf8", "[{\"identifier\":\"p\xff\",\"name\":\"P\",\"pov\":{\"attitude\":[0,0,0],\"coord\":[0,0,0]}}]"},
      {"object", "{}"},
      {"empty", ""},
  };
  for (const auto& [name, text] : cases) {
    test::write_text(saved_views_path(tmp.path, name), text);
    EXPECT_TRUE(saved_views_load(tmp.path, name).empty()) << name;
  }
  EXPECT_TRUE(saved_views_load(tmp.path, "missing").empty());
}

TEST(SavedViewsFile, UnreadableFileIsKeptAsBadBeforeTheFirstOverwrite) {
  test::TempDir tmp;
  const auto file = saved_views_path(tmp.path, "Baron");
  test::write_text(file, "[ {\"identifier\": \"pilot\"");  // half a file
  ASSERT_TRUE(saved_views_save(tmp.path, "Baron", {view("pilot", "Pilot", 1.0f)}));
  EXPECT_EQ(test::read_text(file.string() + ".bad"), "[ {\"identifier\": \"pilot\"");
  ASSERT_EQ(saved_views_load(tmp.path, "Baron").size(), 1u);
  // A readable file is simply replaced; the kept copy stays as it was.
  ASSERT_TRUE(saved_views_save(tmp.path, "Baron", {}));
  EXPECT_EQ(test::read_text(file.string() + ".bad"), "[ {\"identifier\": \"pilot\"");
}

TEST(SavedViewsFile, UnwritableFolderFailsWithoutTouchingAnything) {
  test::TempDir tmp;
  test::write_text(tmp.path / "plain", "x");
  const auto result = saved_views_save(tmp.path / "plain" / "cameras", "Baron", {view("pilot", "Pilot", 1.0f)});
  EXPECT_FALSE(result);
  EXPECT_EQ(test::read_text(tmp.path / "plain"), "x");
}

}  // namespace
}  // namespace talvor
