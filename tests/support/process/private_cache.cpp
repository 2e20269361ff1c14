// Linked into every test program: the process, and every program it starts,
// gets a cache folder of its own (XDG_CACHE_HOME) in the build tree, removed
// when it exits. Qt's graphical effects write the shaders they build into the
// cache folder without locking, so test processes sharing one read each
// other's half-written files ("qUncompress: Input data is corrupted").
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string& folder() {
  static std::string path;
  return path;
}

void remove_folder() {
  std::error_code ignored;
  if (!folder().empty()) std::filesystem::remove_all(folder(), ignored);
}

class PrivateCache {
 public:
  PrivateCache() {
    const std::filesystem::path root = TALVOR_TEST_CACHE_ROOT;
    std::error_code error;
    std::filesystem::create_directories(root, error);
    std::string path = (root / "cache-XXXXXX").string();
    if (error || mkdtemp(path.data()) == nullptr) {
      std::fprintf(stderr, "cannot make a cache folder for the test in %s: %s\n", root.c_str(),
                   error ? error.message().c_str() : std::strerror(errno));
      std::_Exit(1);
    }
    folder() = path;
    setenv("XDG_CACHE_HOME", path.c_str(), 1);
    // Programs that end with quick_exit (to leave their workers be) run no
    // static destructors.
    std::at_quick_exit(remove_folder);
  }
  ~PrivateCache() { remove_folder(); }
  PrivateCache(const PrivateCache&) = delete;
  PrivateCache& operator=(const PrivateCache&) = delete;
};

const PrivateCache private_cache;

}  // namespace
