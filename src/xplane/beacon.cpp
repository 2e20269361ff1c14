#include "xplane/beacon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace talvor {

namespace {

template <class T>
T read_le(std::string_view d, size_t at) {
  T v;
  std::memcpy(&v, d.data() + at, sizeof v);  // the wire and this machine are little-endian
  return v;
}

int setup_socket(const BeaconOptions& o) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(o.port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  ip_mreq mreq{};
  timeval tv{};
  tv.tv_sec = o.receive_timeout.count() / 1000;
  tv.tv_usec = (o.receive_timeout.count() % 1000) * 1000;
  // Both reuse options: other X-Plane tools on this machine bind the port
  // with one or the other, and Linux shares it only when both sides agree.
  bool ok = ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) == 0 &&
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
            ::inet_pton(AF_INET, o.group.c_str(), &mreq.imr_multiaddr) == 1 &&
            ::inet_pton(AF_INET, o.interface_address.c_str(), &mreq.imr_interface) == 1 &&
            ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) == 0 &&
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<BecnFields> parse_becn(std::string_view d) {
  if (d.size() < 21 || d.substr(0, 4) != "BECN" || d[4] != '\0') return std::nullopt;
  // Only X-Plane itself as master: in a multi-computer set-up an external
  // visual or IOS instance, or PlaneMaker, must not receive the head poses.
  if (uint8_t(d[5]) != 1) return std::nullopt;
  if (read_le<int32_t>(d, 7) != 1) return std::nullopt;
  if (read_le<uint32_t>(d, 15) != 1) return std::nullopt;
  BecnFields f{read_le<int32_t>(d, 11), read_le<uint16_t>(d, 19)};
  if (f.port == 0) return std::nullopt;
  return f;
}

BeaconInfo beacon_info_from(const BecnFields& f, const sockaddr_storage& sender, SteadyClock::time_point now) {
  BeaconInfo info;
  info.received_at = now;
  info.address = sender;
  if (sender.ss_family == AF_INET)
    reinterpret_cast<sockaddr_in&>(info.address).sin_port = htons(f.port);
  else if (sender.ss_family == AF_INET6)
    reinterpret_cast<sockaddr_in6&>(info.address).sin6_port = htons(f.port);
  info.version = f.version < 0 ? 0u : static_cast<uint32_t>(f.version);
  return info;
}

void xplane_beacon_listener(std::shared_ptr<LockedCell<std::optional<BeaconInfo>>> cell, BeaconOptions o) {
  int fd = -1;
  while ((fd = setup_socket(o)) < 0) {
    if (o.stop()) return;
    std::this_thread::sleep_for(o.retry_wait);
  }
  std::string buffer(600, '\0');
  while (!o.stop()) {
    sockaddr_storage from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0 || size_t(n) > buffer.size()) continue;
    auto f = parse_becn(std::string_view(buffer.data(), size_t(n)));
    if (!f) continue;
    auto info = beacon_info_from(*f, from, SteadyClock::now());
    cell->set(info);
  }
  ::close(fd);
}

}  // namespace talvor
