#include "udp/udp_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "udp/udp_packets.h"

namespace talvor {

namespace {

std::atomic<int> g_receivers{0};

void receive_loop(int fd, std::weak_ptr<UdpLinkState> weak, sockaddr_storage target,
                  std::function<SteadyClock::time_point()> clock) {
  std::string buffer(2048, '\0');
  for (;;) {
    auto state = weak.lock();
    if (!state) break;
    sockaddr_storage from{};
    socklen_t from_len = sizeof from;
    // MSG_TRUNC reports the datagram's real length, so oversized ones are dropped.
    ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &from_len);
    if (n < 0 || size_t(n) > buffer.size()) continue;
    udp_link_take_datagram(*state, target, std::string_view(buffer.data(), size_t(n)), from, clock());
  }
  ::close(fd);
  --g_receivers;
}

}  // namespace

int udp_receivers_running() { return g_receivers.load(); }

bool same_ip(const sockaddr_storage& a, const sockaddr_storage& b) {
  auto v4 = [](const sockaddr_storage& s, in_addr& out) {
    if (s.ss_family == AF_INET) {
      out = reinterpret_cast<const sockaddr_in&>(s).sin_addr;
      return true;
    }
    const auto& s6 = reinterpret_cast<const sockaddr_in6&>(s);
    if (s.ss_family == AF_INET6 && IN6_IS_ADDR_V4MAPPED(&s6.sin6_addr)) {
      std::memcpy(&out, s6.sin6_addr.s6_addr + 12, 4);
      return true;
    }
    return false;
  };
  in_addr a4{}, b4{};
  bool av4 = v4(a, a4), bv4 = v4(b, b4);
  if (av4 || bv4) return av4 && bv4 && a4.s_addr == b4.s_addr;
  if (a.ss_family != AF_INET6 || b.ss_family != AF_INET6) return false;
  return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
                     &reinterpret_cast<const sockaddr_in6&>(b).sin6_addr, sizeof(in6_addr)) == 0;
}

std::string ip_text(const sockaddr_storage& a) {
  char host[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, host, sizeof host);
  else if (a.ss_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, host, sizeof host);
  return host;
}

uint16_t address_port(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return 0;
}

std::string socket_address_text(const sockaddr_storage& a) {
  std::string ip = ip_text(a);
  if (a.ss_family == AF_INET6) ip = "[" + ip + "]";
  return ip + ":" + std::to_string(address_port(a));
}

bool udp_link_take_datagram(UdpLinkState& state, const sockaddr_storage& target, std::string_view datagram,
                            const sockaddr_storage& from, SteadyClock::time_point now) {
  // Only the simulator may feed values: they run commands and move the view.
  if (!same_ip(target, from)) return false;
  auto pairs = parse_rref_reply(datagram);
  if (!pairs) return false;
  std::lock_guard lock(state.mu);
  state.last_reply_at = now;
  for (auto [index, value] : *pairs) state.values[index] = {value, now};
  return true;
}

UdpLink::UdpLink(int fd, sockaddr_storage target, socklen_t target_len, UdpLinkOptions options)
    : fd_(fd),
      target_(target),
      target_len_(target_len),
      options_(std::move(options)),
      state_(std::make_shared<UdpLinkState>()) {}

UdpLink::~UdpLink() {
  // The simulator streams a subscription until told frequency 0.
  std::map<std::string, int32_t> old;
  {
    std::lock_guard lock(state_->mu);
    old.swap(state_->indices);
  }
  for (const auto& [name, index] : old) send(rref_request(0, index, name));
  ::close(fd_);
}

std::string UdpLink::target_text() const { return socket_address_text(target_); }

Millis UdpLink::socket_receive_timeout() const {
  timeval tv{};
  socklen_t len = sizeof tv;
  ::getsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, &len);
  return Millis(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

uint16_t UdpLink::local_port() const {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  return address_port(a);
}

bool UdpLink::send(const std::string& bytes) const {
  return ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target_),
                  target_len_) >= 0;
}

Result<UdpLinkPtr> udp_link_open(std::string_view host_in, uint16_t port, UdpLinkOptions options) {
  std::string host = trim_white_space(host_in);
  size_t b = 0, e = host.size();
  while (b < e && host[b] == '[') ++b;
  while (e > b && host[e - 1] == ']') --e;
  host = host.substr(b, e - b);

  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* res = nullptr;
  int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res);
  if (rc != 0) return make_error(host + ": " + (rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc)));
  if (!res) return make_error(host + ": no address");
  const addrinfo* chosen = res;
  for (const addrinfo* a = res; a; a = a->ai_next)
    if (a->ai_family == AF_INET) {
      chosen = a;
      break;
    }
  sockaddr_storage target{};
  std::memcpy(&target, chosen->ai_addr, chosen->ai_addrlen);
  socklen_t target_len = chosen->ai_addrlen;
  ::freeaddrinfo(res);

  int fd = ::socket(target.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return make_error(std::strerror(errno));
  sockaddr_storage local{};
  socklen_t local_len;
  if (target.ss_family == AF_INET) {
    auto& l4 = reinterpret_cast<sockaddr_in&>(local);
    l4.sin_family = AF_INET;
    l4.sin_addr.s_addr = htonl(INADDR_ANY);
    local_len = sizeof(sockaddr_in);
  } else {
    auto& l6 = reinterpret_cast<sockaddr_in6&>(local);
    l6.sin6_family = AF_INET6;
    l6.sin6_addr = in6addr_any;
    local_len = sizeof(sockaddr_in6);
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), local_len) != 0) {
    std::string err = std::strerror(errno);
    ::close(fd);
    return make_error(err);
  }
  timeval tv{};
  tv.tv_sec = options.receive_timeout.count() / 1000;
  tv.tv_usec = (options.receive_timeout.count() % 1000) * 1000;
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
    std::string err = std::strerror(errno);
    ::close(fd);
    return make_error(err);
  }
  int rx_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (rx_fd < 0) {
    std::string err = std::strerror(errno);
    ::close(fd);
    return make_error(err);
  }
  auto link = std::make_shared<UdpLink>(fd, target, target_len, options);
  ++g_receivers;
  try {
    std::thread(receive_loop, rx_fd, link->weak_state(), target, options.clock).detach();
  } catch (const std::system_error& e) {
    --g_receivers;
    ::close(rx_fd);
    return make_error(e.what());
  }
  return link;
}

int32_t send_rref(UdpLink& link, std::string_view name, int32_t frequency, bool force) {
  auto& st = link.state();
  int32_t index;
  {
    std::lock_guard lock(st.mu);
    auto it = st.indices.find(std::string(name));
    if (it != st.indices.end()) {
      index = it->second;
      if (!force) return index;
    } else {
      index = static_cast<int32_t>(++st.last_index);
      st.indices.emplace(std::string(name), index);
    }
  }
  link.send(rref_request(frequency, index, name));
  return index;
}

UdpValue udp_fresh_value(UdpLink& link, int32_t index) {
  auto& st = link.state();
  auto now = link.options().clock();
  std::lock_guard lock(st.mu);
  auto it = st.values.find(index);
  if (it == st.values.end()) return {};
  auto age = std::chrono::duration_cast<std::chrono::seconds>(now - it->second.received_at).count();
  if (age > link.options().fresh_seconds) return {};
  return {true, it->second.value};
}

std::vector<UdpValue> udp_read_datarefs(UdpLink& link, const std::vector<std::string>& names, Millis timeout,
                                        int32_t frequency) {
  auto& st = link.state();
  auto start = link.options().clock();
  std::vector<bool> is_new(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::lock_guard lock(st.mu);
    is_new[i] = !st.indices.count(names[i]);
  }
  std::vector<int32_t> idx(names.size());
  for (size_t i = 0; i < names.size(); ++i) idx[i] = send_rref(link, names[i], frequency, false);
  for (;;) {
    std::vector<UdpValue> out(names.size());
    bool all_new_found = true;
    for (size_t i = 0; i < names.size(); ++i) {
      out[i] = udp_fresh_value(link, idx[i]);
      if (is_new[i] && !out[i].found) all_new_found = false;
    }
    if (all_new_found) return out;
    if (link.options().clock() - start >= timeout) return out;
    std::this_thread::sleep_for(link.options().read_poll);
  }
}

UdpValue udp_read_dataref(UdpLink& link, std::string_view name, Millis timeout) {
  return udp_read_datarefs(link, {std::string(name)}, timeout, 10).front();
}

std::optional<std::string> udp_read_dataref_bytes(UdpLink& link, std::string_view name, int count, Millis timeout) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(std::string(name) + "[" + std::to_string(i) + "]");
  auto values = udp_read_datarefs(link, names, timeout, 1);
  std::string bytes;
  for (const auto& v : values) {
    if (!v.found || !(v.value >= 1.0f) || !(v.value < 256.0f)) break;
    bytes += static_cast<char>(static_cast<uint8_t>(std::min(v.value, 255.0f)));
  }
  if (bytes.empty()) return std::nullopt;
  // Every element was a byte: the text may go on past `count`, so a character
  // cut at the end is dropped rather than shown as U+FFFD.
  std::string_view whole = bytes.size() == size_t(count) ? utf8_without_cut_end(bytes) : std::string_view(bytes);
  return trim_white_space(utf8_lossy(whole));
}

bool udp_wait_for_answer(UdpLink& link, Millis timeout) {
  auto& st = link.state();
  auto t0 = link.options().clock();
  send_rref(link, "sim/time/framerate_period", 5, true);
  for (;;) {
    if (link.options().clock() - t0 >= timeout) return false;
    {
      std::lock_guard lock(st.mu);
      if (st.last_reply_at && *st.last_reply_at >= t0) return true;
    }
    std::this_thread::sleep_for(link.options().answer_poll);
  }
}

void udp_link_reset(UdpLink& link) {
  auto& st = link.state();
  std::map<std::string, int32_t> old;
  {
    std::lock_guard lock(st.mu);
    old.swap(st.indices);
    st.values.clear();
  }
  // Stop the old subscriptions: the simulator would stream them for ever.
  for (const auto& [name, index] : old) link.send(rref_request(0, index, name));
}

Result<void> send_cmnd(UdpLink& link, std::string_view command) {
  if (!link.send(cmnd_packet(command))) return make_error(std::string("X-Plane UDP: ") + std::strerror(errno));
  return {};
}

void send_dref(UdpLink& link, std::string_view name, float value) { link.send(dref_packet(value, name)); }

}  // namespace talvor
