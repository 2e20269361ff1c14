// Whatever registry.json holds, the store reads it or refuses it without a
// crash, and a store that accepts it keeps what is written to it.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "native/registry_store.h"

namespace {

// One folder for the whole run, removed when the fuzzer exits.
struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvor-regfuzz-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

const std::filesystem::path& folder() {
  static const Folder f;
  return f.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(folder() / "registry.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  talvor::FileRegistryStore store(folder());
  (void)store.open_key("K");
  (void)store.read_value("K", "v");
  if (store.create_key("Fuzz\\Key")) {
    const auto value = talvor::RegistryValue::u32(0x01020304);
    if (!store.write_value("Fuzz\\Key", "v", value)) std::abort();
    auto back = talvor::FileRegistryStore(folder()).read_value("Fuzz\\Key", "v");
    if (!back || !(*back == value)) std::abort();
  }
  return 0;
}
