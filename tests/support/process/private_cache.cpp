// Linked into every test program: the process, and every program it starts,
// gets a cache folder of its own (XDG_CACHE_HOME), removed when it exits.
// Qt's graphical effects write the shaders they build into the cache folder
// without locking, so test processes sharing one read each other's
// half-written files ("qUncompress: Input data is corrupted").
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

class PrivateCache {
 public:
  PrivateCache() {
    std::error_code error;
    std::string path = (std::filesystem::temp_directory_path(error) / "talvor-test-cache-XXXXXX").string();
    if (error || mkdtemp(path.data()) == nullptr) {
      std::fprintf(stderr, "cannot make a cache folder for the test in %s: %s\n", path.c_str(),
                   error ? error.message().c_str() : std::strerror(errno));
      std::_Exit(1);
    }
    folder_ = path;
    setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
  }
  ~PrivateCache() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  PrivateCache(const PrivateCache&) = delete;
  PrivateCache& operator=(const PrivateCache&) = delete;

 private:
  std::string folder_;
};

const PrivateCache private_cache;

}  // namespace
