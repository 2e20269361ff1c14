// Any text: no crash, and a text that reads writes back to a text that reads
// as the same record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/settings_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto saved = talvor::settings_from_json(text);
  if (!saved.ok()) return 0;
  std::string written;
  talvor::settings_to_json(*saved, written);
  auto again = talvor::settings_from_json(written);
  if (!again.ok() || !(*again == *saved)) std::abort();
  std::string rewritten;
  talvor::settings_to_json(*again, rewritten);
  if (rewritten != written) std::abort();
  return 0;
}
