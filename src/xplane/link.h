#pragma once
// The shared connection state with X-Plane: twelve separately shared cells
// that the UI, the link thread, the beacon listener, the pollers and the
// output all see. Copying an XPlaneLink copies the references.
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "udp/udp_link.h"

namespace talvor {

template <class T>
class LockedCell {
 public:
  explicit LockedCell(T v = {}) : value_(std::move(v)) {}
  T get() const {
    std::lock_guard lock(mu_);
    return value_;
  }
  void set(T v) {
    std::lock_guard lock(mu_);
    value_ = std::move(v);
  }
  template <class F>
  auto with(F f) {
    std::lock_guard lock(mu_);
    return f(value_);
  }

 private:
  mutable std::mutex mu_;
  T value_;
};

struct Endpoint {
  std::string host;
  std::string port;  // web API port text
};

struct ReconnectSignal {
  std::mutex mu;
  std::condition_variable cv;
  bool requested = false;
};

enum class ConnectionMode : uint8_t { Auto = 0, Udp = 1, WebApi = 2 };

struct BeaconInfo {
  SteadyClock::time_point received_at;
  sockaddr_storage address{};  // sender's IP with the announced port
  uint32_t version = 0;
};

struct UdpCache {
  std::string host;
  uint16_t port = 0;
  UdpLinkPtr link;
};

struct XPlaneLink {
  std::shared_ptr<LockedCell<Endpoint>> endpoint;
  std::shared_ptr<ReconnectSignal> reconnect;
  std::shared_ptr<std::atomic<bool>> xcamera_detected;
  std::shared_ptr<LockedCell<std::string>> api_version;
  std::shared_ptr<std::atomic<uint64_t>> generation;
  std::shared_ptr<LockedCell<std::string>> output_status;
  std::shared_ptr<std::atomic<uint8_t>> mode;
  std::shared_ptr<std::atomic<bool>> udp_active;
  std::shared_ptr<LockedCell<std::string>> udp_port;
  std::shared_ptr<LockedCell<std::optional<BeaconInfo>>> beacon;
  std::shared_ptr<std::atomic<bool>> custom_connection;
  std::shared_ptr<LockedCell<std::optional<UdpCache>>> udp_cache;
};

// The record the link thread posts to the UI after each probe pass.
struct LinkStatus {
  std::string transport_text;
  std::string version;
  std::string log_chunk;
  std::optional<std::string> aircraft_name;
  bool reachable = false;
  bool xcamera_detected = false;
  bool log_changed = false;
};

XPlaneLink xplane_link_new();
void xplane_link_set_address(const XPlaneLink& link, std::string_view host, std::string_view port);
void xplane_link_set_udp_port(const XPlaneLink& link, std::string_view port);
Endpoint xplane_endpoint_snapshot(const XPlaneLink& link);
// Replaces the text only when it differs.
void status_text_set(LockedCell<std::string>& cell, const std::string& text);
// "12.4" from 120412: major = n / 10000, minor = (n / 100) mod 100.
std::string xplane_version_text(float internal_version);
// A UDP port text as u16 (one leading "+" allowed); anything else gives 49000.
uint16_t udp_port_from_text(std::string_view text);

struct UdpTargetOptions {
  int beacon_max_age_seconds = 9;  // whole seconds
  UdpLinkOptions udp;
};
// The UdpLink of the current target (a fresh beacon unless the user typed an
// address, else the configured host and UDP port), opened on first use.
UdpLinkPtr xplane_udp_link(const XPlaneLink& link, SteadyClock::time_point now = SteadyClock::now(),
                           const UdpTargetOptions& options = {});

// Asks the link thread for a pass now (what the UI's reconnect does last).
void xplane_link_request_reconnect(const XPlaneLink& link);

}  // namespace talvor
