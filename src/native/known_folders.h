#pragma once
// The user's standard folders, behind an interface so that tests can say where
// they are.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace talvor {

class KnownFolders {
 public:
  virtual ~KnownFolders() = default;
  // The folder where per-user application settings roam with the user;
  // nothing when the system cannot name it.
  virtual std::optional<std::filesystem::path> roaming_app_data() const = 0;
};

// Linux: an absolute $XDG_CONFIG_HOME, else $HOME/.config.
class LinuxKnownFolders final : public KnownFolders {
 public:
  // Reads one environment variable; nothing when it is not set.
  using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

  LinuxKnownFolders();  // the process environment
  explicit LinuxKnownFolders(EnvLookup env);

  std::optional<std::filesystem::path> roaming_app_data() const override;

 private:
  EnvLookup env_;
};

// Test double: answers what it was given.
class InMemoryKnownFolders final : public KnownFolders {
 public:
  explicit InMemoryKnownFolders(std::optional<std::filesystem::path> roaming = std::nullopt)
      : roaming_(std::move(roaming)) {}
  std::optional<std::filesystem::path> roaming_app_data() const override { return roaming_; }

 private:
  std::optional<std::filesystem::path> roaming_;
};

// The implementation for the machine the program runs on.
const KnownFolders& system_known_folders();

}  // namespace talvor
