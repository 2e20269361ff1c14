// Fuzzes the BECN beacon parser.
#include <netinet/in.h>

#include <string_view>

#include "xplane/beacon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view d(reinterpret_cast<const char*>(data), size);
  auto f = talvor::parse_becn(d);
  if (f) {
    if (size < 21 || f->port == 0) __builtin_trap();
    sockaddr_storage from{};
    from.ss_family = AF_INET;
    (void)talvor::beacon_info_from(*f, from, talvor::SteadyClock::now());
  }
  return 0;
}
