// Fuzzes the RREF reply parser and the receiver's handling of a datagram.
#include <netinet/in.h>

#include <cstring>
#include <string_view>

#include "udp/udp_link.h"
#include "udp/udp_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view d(reinterpret_cast<const char*>(data), size);
  auto pairs = talvor::parse_rref_reply(d);
  if (pairs && pairs->size() != (size - 5) / 8) __builtin_trap();
  talvor::UdpLinkState state;
  sockaddr_storage target{};
  auto& t = reinterpret_cast<sockaddr_in&>(target);
  t.sin_family = AF_INET;
  t.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  talvor::udp_link_take_datagram(state, target, d, target, talvor::SteadyClock::now());
  (void)talvor::utf8_lossy(d);
  (void)talvor::trim_white_space(d);
  return 0;
}
