/*
 * Small file, folder and environment helpers for the settings tests; TempDir and ScopedEnv undo
 * their effect when they leave scope.
 */
#pragma once
// Small helpers shared by the settings tests.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace talvor::test {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  // Creates or truncates the file; the temporary ofstream is flushed and closed at the end of the
  // statement.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::filesystem::path golden(const std::string& name) {
  // TALVOR_SOURCE_DIR must be defined by the build as the source root.
  return std::filesystem::path(TALVOR_SOURCE_DIR) / "tests/settings/golden" / name;
}

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvor-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer in place and creates the folder, which is
    // why pattern is passed as writable data.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // The old value is saved before it is changed, so the destructor can restore it, or unset the
    // name if it had none.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace talvor::test
