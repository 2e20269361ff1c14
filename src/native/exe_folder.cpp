#include "native/exe_folder.h"

#include <system_error>

namespace talvor {

std::filesystem::path app_exe_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

}  // namespace talvor
