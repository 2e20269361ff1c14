#pragma once
// One conversation with X-Plane's UDP interface: a socket, the one address
// every packet goes to, RREF subscriptions and the latest value of each.
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/result.h"

namespace talvor {

using SteadyClock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

struct UdpLinkOptions {
  Millis receive_timeout{500};
  Millis read_poll{5};
  Millis answer_poll{20};
  // A value is fresh while its whole age in seconds is at most this.
  int fresh_seconds = 2;
  std::function<SteadyClock::time_point()> clock = [] { return SteadyClock::now(); };
};

struct UdpValue {
  bool found = false;
  float value = 0;
};

struct UdpLinkState {
  std::mutex mu;
  std::optional<SteadyClock::time_point> last_reply_at;
  std::map<std::string, int32_t> indices;
  struct RrefValue {
    float value = 0;
    SteadyClock::time_point received_at;
  };
  std::map<int32_t, RrefValue> values;
  uint32_t last_index = 0;
};

class UdpLink {
 public:
  UdpLink(int fd, sockaddr_storage target, socklen_t target_len, UdpLinkOptions options);
  ~UdpLink();
  UdpLink(const UdpLink&) = delete;
  UdpLink& operator=(const UdpLink&) = delete;

  const sockaddr_storage& target() const { return target_; }
  // "127.0.0.1:49000" or "[::1]:49000".
  std::string target_text() const;
  // The socket's receive time-out as set on it.
  Millis socket_receive_timeout() const;
  // The local port X-Plane answers to.
  uint16_t local_port() const;

  // Sends one datagram to the target; false when the send failed (errno kept).
  bool send(const std::string& bytes) const;

  UdpLinkState& state() { return *state_; }
  std::weak_ptr<UdpLinkState> weak_state() const { return state_; }
  const UdpLinkOptions& options() const { return options_; }

 private:
  int fd_;
  sockaddr_storage target_;
  socklen_t target_len_;
  UdpLinkOptions options_;
  std::shared_ptr<UdpLinkState> state_;
};

using UdpLinkPtr = std::shared_ptr<UdpLink>;

// Resolves host (brackets and blanks stripped; IPv4 preferred), binds a socket
// of the target's family, sets the receive time-out and starts the receiver.
Result<UdpLinkPtr> udp_link_open(std::string_view host, uint16_t port, UdpLinkOptions options = {});

int32_t send_rref(UdpLink& link, std::string_view name, int32_t frequency, bool force);
std::vector<UdpValue> udp_read_datarefs(UdpLink& link, const std::vector<std::string>& names, Millis timeout,
                                        int32_t frequency);
UdpValue udp_read_dataref(UdpLink& link, std::string_view name, Millis timeout);
std::optional<std::string> udp_read_dataref_bytes(UdpLink& link, std::string_view name, int count,
                                                  Millis timeout = Millis(600));
bool udp_wait_for_answer(UdpLink& link, Millis timeout);
// Empties the tables; the simulator is told to stop the old subscriptions.
void udp_link_reset(UdpLink& link);
UdpValue udp_fresh_value(UdpLink& link, int32_t index);
Result<void> send_cmnd(UdpLink& link, std::string_view command);
void send_dref(UdpLink& link, std::string_view name, float value);

// What the receiver does with one datagram: taken only from the target's IP
// (any port) and only when it is an RREF reply. True when it was taken.
bool udp_link_take_datagram(UdpLinkState& state, const sockaddr_storage& target, std::string_view datagram,
                            const sockaddr_storage& from, SteadyClock::time_point now);

// Same IP address (an IPv4-mapped IPv6 address compares as IPv4); ports ignored.
bool same_ip(const sockaddr_storage& a, const sockaddr_storage& b);
// "a.b.c.d:port" or "[v6]:port".
std::string socket_address_text(const sockaddr_storage& a);
// The IP alone as text ("a.b.c.d" or the IPv6 text).
std::string ip_text(const sockaddr_storage& a);
uint16_t address_port(const sockaddr_storage& a);

// Receiver threads of all links still running (for tests of their end).
int udp_receivers_running();

}  // namespace talvor
