// Any text: no crash, and a list that reads writes back to a text that reads
// as the same list.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/saved_cameras.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto views = talvor::saved_cameras_from_json(text);
  if (!views.ok()) return 0;
  const std::string written = talvor::saved_cameras_to_json(*views);
  auto again = talvor::saved_cameras_from_json(written);
  if (!again.ok() || !(*again == *views)) std::abort();
  if (talvor::saved_cameras_to_json(*again) != written) std::abort();
  return 0;
}
