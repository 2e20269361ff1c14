#pragma once
// A fresh crash folder for activity markers, removed afterwards, and the
// texts of the markers present in it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crash/crash_markers.h"

namespace talvor::test {

class MarkerFolder {
 public:
  explicit MarkerFolder(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("talvor-markers-" + std::to_string(::getpid()) + "-" + name)) {
    std::filesystem::remove_all(dir_);
    crash_markers_set_folder(dir_);
  }
  ~MarkerFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  MarkerFolder(const MarkerFolder&) = delete;
  MarkerFolder& operator=(const MarkerFolder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

  std::vector<std::string> markers() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
      std::ifstream in(e.path());
      std::stringstream s;
      s << in.rdbuf();
      out.push_back(s.str());
    }
    return out;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace talvor::test
