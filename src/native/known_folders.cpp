#include "native/known_folders.h"

#include <cstdlib>

namespace talvor {

namespace {

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

LinuxKnownFolders::LinuxKnownFolders() : env_(process_env) {}

LinuxKnownFolders::LinuxKnownFolders(EnvLookup env) : env_(std::move(env)) {}

std::optional<std::filesystem::path> LinuxKnownFolders::roaming_app_data() const {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  if (auto xdg = env_("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    return std::filesystem::path(*xdg);
  }
  if (auto home = env_("HOME"); home && !home->empty()) {
    return std::filesystem::path(*home) / ".config";
  }
  return std::nullopt;
}

const KnownFolders& system_known_folders() {
  static const LinuxKnownFolders folders;
  return folders;
}

}  // namespace talvor
