#include "xplane/link.h"

#include <cmath>

#include "udp/udp_packets.h"

namespace talvor {

XPlaneLink xplane_link_new() {
  XPlaneLink l;
  l.endpoint = std::make_shared<LockedCell<Endpoint>>(Endpoint{"127.0.0.1", "8086"});
  l.reconnect = std::make_shared<ReconnectSignal>();
  l.xcamera_detected = std::make_shared<std::atomic<bool>>(false);
  l.api_version = std::make_shared<LockedCell<std::string>>("v1");
  l.generation = std::make_shared<std::atomic<uint64_t>>(0);
  l.output_status = std::make_shared<LockedCell<std::string>>();
  l.mode = std::make_shared<std::atomic<uint8_t>>(0);
  l.udp_active = std::make_shared<std::atomic<bool>>(false);
  l.udp_port = std::make_shared<LockedCell<std::string>>("49000");
  l.beacon = std::make_shared<LockedCell<std::optional<BeaconInfo>>>();
  l.custom_connection = std::make_shared<std::atomic<bool>>(false);
  l.udp_cache = std::make_shared<LockedCell<std::optional<UdpCache>>>();
  return l;
}

void xplane_link_set_address(const XPlaneLink& link, std::string_view host, std::string_view port) {
  link.endpoint->set(Endpoint{trim_white_space(host), trim_white_space(port)});
}

void xplane_link_set_udp_port(const XPlaneLink& link, std::string_view port) {
  link.udp_port->set(trim_white_space(port));
}

Endpoint xplane_endpoint_snapshot(const XPlaneLink& link) { return link.endpoint->get(); }

void status_text_set(LockedCell<std::string>& cell, const std::string& text) {
  cell.with([&](std::string& v) {
    if (v != text) v = text;
    return 0;
  });
}

std::string xplane_version_text(float v) {
  uint32_t n;
  if (!(v > 0)) {
    n = 0;
  } else if (v >= 4294967295.0f) {
    n = 4294967295u;
  } else {
    n = static_cast<uint32_t>(v);
  }
  return std::to_string(n / 10000) + "." + std::to_string((n / 100) % 100);
}

uint16_t udp_port_from_text(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return 49000;
  uint32_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 49000;
    n = n * 10 + uint32_t(c - '0');
    if (n > 65535) return 49000;
  }
  return static_cast<uint16_t>(n);
}

UdpLinkPtr xplane_udp_link(const XPlaneLink& link, SteadyClock::time_point now, const UdpTargetOptions& options) {
  std::string host;
  uint16_t port = 0;
  bool from_beacon = link.beacon->with([&](std::optional<BeaconInfo>& b) {
    if (!b || link.custom_connection->load()) return false;
    auto age = std::chrono::duration_cast<std::chrono::seconds>(now - b->received_at).count();
    if (age > options.beacon_max_age_seconds) return false;
    host = ip_text(b->address);
    port = address_port(b->address);
    return true;
  });
  if (!from_beacon) {
    host = xplane_endpoint_snapshot(link).host;
    port = udp_port_from_text(link.udp_port->get());
  }
  // Opened under the cache lock so two threads never open two links for one target.
  return link.udp_cache->with([&](std::optional<UdpCache>& cache) -> UdpLinkPtr {
    if (cache && cache->host == host && cache->port == port) return cache->link;
    auto opened = udp_link_open(host, port, options.udp);
    if (!opened.ok()) return nullptr;
    cache = UdpCache{host, port, *opened};
    return *opened;
  });
}

void xplane_link_request_reconnect(const XPlaneLink& link) {
  {
    std::lock_guard lock(link.reconnect->mu);
    link.reconnect->requested = true;
  }
  link.reconnect->cv.notify_one();
}

}  // namespace talvor
