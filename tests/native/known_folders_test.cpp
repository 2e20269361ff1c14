#include "native/known_folders.h"

#include <gtest/gtest.h>

#include <map>

namespace talvor {
namespace {

TEST(KnownFolders, LinuxRoamingFolderFromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Env env;
    std::optional<std::filesystem::path> expected;
  };
  const Case cases[] = {
      {"absolute XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/home/u"}}, "/x/conf"},
      {"relative XDG_CONFIG_HOME is ignored", {{"XDG_CONFIG_HOME", "conf"}, {"HOME", "/home/u"}}, "/home/u/.config"},
      {"empty XDG_CONFIG_HOME is ignored", {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config"},
      {"only HOME", {{"HOME", "/home/u"}}, "/home/u/.config"},
      {"empty HOME", {{"HOME", ""}}, std::nullopt},
      {"neither", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinuxKnownFolders folders([&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    });
    EXPECT_EQ(folders.roaming_app_data(), c.expected);
  }
}

}  // namespace
}  // namespace talvor
