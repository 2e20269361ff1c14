/*
 * Tests how the settings location is chosen and how load_settings treats what it finds there.
 * config_dir takes an explicit KnownFolders source, while settings_file and load_settings take
 * none, so the tests steer them through the TLVR_CONFIG_DIR variable and temporary directories.
 * Loading is read-only: a missing, broken or odd file gives the whole defaults record and leaves
 * the disk as it was.
 */
#include "settings/config.h"

#include <gtest/gtest.h>

#include "settings/settings_json.h"
#include "settings_test_util.h"

namespace talvor {
namespace {

TEST(ConfigDir, EnvironmentThenRoamingFolderThenRelative) {
  {
    // The variable wins over the known folder and is used as given, even when relative.
    test::ScopedEnv env("TLVR_CONFIG_DIR", "relative/dir");
    EXPECT_EQ(config_dir(InMemoryKnownFolders("/home/u/.config")), "relative/dir");
    // settings_file takes no folder source, yet here the variable alone decides its directory,
    // with settings.json appended.
    EXPECT_EQ(settings_file(), std::filesystem::path("relative/dir/settings.json"));
  }
  // The inner block has ended before this. With the variable unset, the roaming folder gets a
  // talvor subfolder, and with no folder known the result is the bare relative talvor.
  test::ScopedEnv env("TLVR_CONFIG_DIR", std::nullopt);
  EXPECT_EQ(config_dir(InMemoryKnownFolders("/home/u/.config")), "/home/u/.config/talvor");
  EXPECT_EQ(config_dir(InMemoryKnownFolders()), "talvor");
}

TEST(LoadSettings, MissingFileGivesDefaultsAndCreatesNothing) {
  test::TempDir tmp;
  const auto dir = tmp.path() / "not" / "yet";
  test::ScopedEnv env("TLVR_CONFIG_DIR", dir.string());
  EXPECT_EQ(load_settings(), settings_defaults());
  EXPECT_EQ(load_settings().preset_name, "Default");
  // Loading must not create the config directory, even one level of it.
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(LoadSettings, ReadsTheFileOrFallsBackToDefaults) {
  Saved custom = settings_defaults();
  custom.send_crash_reports = false;
  custom.camera_name = "Cam \xC3\xA9";
  custom.hotkeys = {{"recenter", "Ctrl+Alt+R"}};
  std::string custom_text;
  settings_to_json(custom, custom_text);

  struct Case {
    const char* name;
    std::string content;
    bool reads;
  };
  // Only the exact written text, or that text with trailing white space, reads. A leading
  // byte-order mark, a kind mismatch such as 0 for a bool, or a half-cut text gives the full
  // defaults record, not the fields read up to the fault.
  const Case cases[] = {
      {"written record", custom_text, true},
      {"trailing white space", custom_text + "\r\n \t", true},
      {"byte-order mark", "\xEF\xBB\xBF" + custom_text, false},
      {"trailing comma", "{\"send_crash_reports\": false,}", false},
      {"not UTF-8", "{\"send_crash_reports\": false, \"camera_name\": \"\xFF\"}", false},
      {"wrong kind", "{\"send_crash_reports\": 0}", false},
      {"cut short", custom_text.substr(0, custom_text.size() / 2), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir tmp;
    test::ScopedEnv env("TLVR_CONFIG_DIR", tmp.path().string());
    test::write_text(tmp.path() / "settings.json", c.content);
    EXPECT_EQ(load_settings(), c.reads ? custom : settings_defaults());
    EXPECT_EQ(test::read_text(tmp.path() / "settings.json"), c.content) << "the file is left as it was";
  }
}

TEST(LoadSettings, FolderInPlaceOfTheFileGivesDefaults) {
  test::TempDir tmp;
  test::ScopedEnv env("TLVR_CONFIG_DIR", tmp.path().string());
  // A directory named settings.json cannot be read as a file, and that must also give the defaults
  // rather than an error.
  std::filesystem::create_directory(tmp.path() / "settings.json");
  EXPECT_EQ(load_settings(), settings_defaults());
}

}  // namespace
}  // namespace talvor
