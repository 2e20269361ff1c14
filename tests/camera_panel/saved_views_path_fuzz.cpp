// Aircraft names come from the simulator: whatever they hold, the saved-view
// file stays one plain file inside the cameras folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "camera_panel/saved_views.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path dir = "/cfg/cameras";
  const std::filesystem::path file = talvor::saved_views_path(dir, name);
  const std::string leaf = file.filename().string();
  if (file.parent_path() != dir) std::abort();
  if (leaf.find('/') != std::string::npos || leaf.find('\0') != std::string::npos) std::abort();
  if (leaf.size() < 6 || leaf.compare(leaf.size() - 5, 5, ".json") != 0) std::abort();
  if (leaf.size() + 4 > 255) std::abort();  // with ".bad" it is still a file name
  if (leaf.front() == '.' || leaf.front() == ' ') std::abort();
  return 0;
}
