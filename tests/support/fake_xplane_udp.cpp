// The fake's UDP interface: RREF subscriptions streamed at their rate (0
// stops one), CMND and DREF logged and applied, optional replies from a
// second port, and a "network off" switch.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <thread>

#include "fake_xplane_impl.h"

namespace talvor::test {

namespace {

using Clock = std::chrono::steady_clock;

std::string addr_text(const sockaddr_storage& a) {
  char host[INET6_ADDRSTRLEN] = {};
  uint16_t port = 0;
  if (a.ss_family == AF_INET) {
    auto* s = reinterpret_cast<const sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &s->sin_addr, host, sizeof host);
    port = ntohs(s->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  auto* s = reinterpret_cast<const sockaddr_in6*>(&a);
  ::inet_ntop(AF_INET6, &s->sin6_addr, host, sizeof host);
  port = ntohs(s->sin6_port);
  return "[" + std::string(host) + "]:" + std::to_string(port);
}

bool resolve(const std::string& host, uint16_t port, sockaddr_storage& out, socklen_t& len) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) return false;
  std::memcpy(&out, res->ai_addr, res->ai_addrlen);
  len = res->ai_addrlen;
  ::freeaddrinfo(res);
  return true;
}

int bound_socket(const std::string& host, uint16_t port, std::string& error) {
  sockaddr_storage a{};
  socklen_t len = 0;
  if (!resolve(host, port, a, len)) {
    error = "fake UDP: cannot resolve " + host;
    return -1;
  }
  int fd = ::socket(a.ss_family, SOCK_DGRAM, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0) {
    error = std::string("fake UDP: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  timeval tv{0, 50 * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// The IP texts of this machine's interfaces, loopback included.
std::set<std::string> own_addresses() {
  std::set<std::string> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_addr->sa_family != AF_INET && a->ifa_addr->sa_family != AF_INET6)) continue;
    sockaddr_storage s{};
    std::memcpy(&s, a->ifa_addr, a->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
    std::string text = addr_text(s);
    out.insert(text.substr(0, text.rfind(':')));
  }
  ::freeifaddrs(list);
  return out;
}

uint16_t local_port(int fd) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
}

class UdpServer : public FakeServer {
 public:
  UdpServer(FakeXPlane::Impl& impl, int fd, int reply_fd)
      : impl_(impl), fd_(fd), reply_fd_(reply_fd), port_(local_port(fd)), reply_port_(local_port(reply_fd)) {
    if (impl_.opt.local_senders_only) own_ = own_addresses();
    rx_ = std::thread([this] { receive_loop(); });
    tx_ = std::thread([this] { stream_loop(); });
  }
  ~UdpServer() override { stop(); }

  void stop() override {
    done_ = true;
    if (rx_.joinable()) rx_.join();
    if (tx_.joinable()) tx_.join();
    if (reply_fd_ != fd_ && reply_fd_ >= 0) ::close(reply_fd_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = reply_fd_ = -1;
  }
  uint16_t port() const override { return port_; }
  uint16_t reply_port() const override { return reply_port_; }

 private:
  struct Sub {
    sockaddr_storage to{};
    socklen_t to_len = 0;
    std::string name;
    int freq = 0;
    Clock::time_point next{};
  };

  void receive_loop() {
    std::string buf(4096, '\0');
    while (!done_) {
      sockaddr_storage from{};
      socklen_t from_len = sizeof from;
      ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_len);
      if (n < 0) continue;
      if (impl_.opt.local_senders_only && !from_this_machine(from)) continue;
      handle(std::string(buf.data(), size_t(n)), from, from_len);
    }
  }

  bool from_this_machine(const sockaddr_storage& from) const {
    std::string text = addr_text(from);
    text = text.substr(0, text.rfind(':'));
    if (text.rfind("127.", 0) == 0 || text.rfind("[::ffff:127.", 0) == 0) return true;
    return own_.count(text) > 0;
  }

  void handle(const std::string& d, const sockaddr_storage& from, socklen_t from_len) {
    FakeUdpPacket p;
    p.payload = d;
    p.from = addr_text(from);
    p.kind = d.size() >= 5 && d[4] == '\0' ? d.substr(0, 4) : "?";
    if (p.kind == "RREF" && d.size() >= 13) {
      std::memcpy(&p.frequency, d.data() + 5, 4);
      std::memcpy(&p.index, d.data() + 9, 4);
      p.name = std::string(d.c_str() + 13, strnlen(d.data() + 13, d.size() - 13));
    } else if (p.kind == "DREF" && d.size() >= 9) {
      std::memcpy(&p.value, d.data() + 5, 4);
      p.name = std::string(d.c_str() + 9, strnlen(d.data() + 9, d.size() - 9));
    } else if (p.kind == "CMND") {
      p.name = std::string(d.c_str() + 5, strnlen(d.data() + 5, d.size() - 5));
    } else if (p.kind != "RREF" && p.kind != "DREF" && p.kind != "CMND") {
      p.kind = "?";
    }
    std::lock_guard lock(impl_.mu);
    impl_.udp_log.push_back(p);
    if (impl_.network_off) return;
    if (p.kind == "RREF") {
      std::string key = p.from + "#" + std::to_string(p.index);
      if (p.frequency <= 0) {
        subs_.erase(key);
      } else {
        Sub& s = subs_[key];
        s.to = from;
        s.to_len = from_len;
        s.name = p.name;
        s.freq = p.frequency;
        s.next = Clock::now();
      }
    } else if (p.kind == "DREF") {
      impl_.udp_write_locked(p.name, double(p.value));
    } else if (p.kind == "CMND") {
      impl_.commands_run.push_back(p.name);
    }
  }

  void stream_loop() {
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // Due pairs, grouped by client address.
      std::map<std::string, std::pair<Sub, std::string>> out;
      {
        std::lock_guard lock(impl_.mu);
        if (impl_.network_off) continue;
        auto now = Clock::now();
        for (auto& [key, s] : subs_) {
          if (now < s.next) continue;
          s.next = now + std::chrono::microseconds(1000000 / std::max(1, s.freq));
          auto v = impl_.number_locked(s.name);
          if (!v) continue;
          int32_t index = std::stoi(key.substr(key.rfind('#') + 1));
          float f = float(*v);
          auto& [sub, bytes] = out[key.substr(0, key.rfind('#'))];
          sub = s;
          bytes.append(reinterpret_cast<const char*>(&index), 4);
          bytes.append(reinterpret_cast<const char*>(&f), 4);
        }
      }
      for (auto& [who, sb] : out) {
        auto& [sub, bytes] = sb;
        for (size_t at = 0; at < bytes.size(); at += 8 * 150) {
          std::string d = "RREF," + bytes.substr(at, 8 * 150);
          ::sendto(reply_fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&sub.to), sub.to_len);
        }
      }
    }
  }

  FakeXPlane::Impl& impl_;
  int fd_;
  int reply_fd_;
  uint16_t port_;
  uint16_t reply_port_;
  std::atomic<bool> done_{false};
  std::map<std::string, Sub> subs_;  // under impl_.mu
  std::set<std::string> own_;         // with local_senders_only
  std::thread rx_, tx_;
};

}  // namespace

std::unique_ptr<FakeServer> fake_udp_start(FakeXPlane::Impl& impl, std::string& error) {
  int fd = bound_socket(impl.opt.udp_host, impl.opt.udp_port, error);
  if (fd < 0) return nullptr;
  int reply_fd = fd;
  if (impl.opt.reply_from_other_port) {
    reply_fd = bound_socket(impl.opt.udp_host, 0, error);
    if (reply_fd < 0) {
      ::close(fd);
      return nullptr;
    }
  }
  return std::make_unique<UdpServer>(impl, fd, reply_fd);
}

std::string FakeXPlane::send_udp_from(const std::string& from_ip, const std::string& to_ip, uint16_t to_port,
                                      const std::string& bytes) {
  std::string error;
  int fd = bound_socket(from_ip, 0, error);
  if (fd < 0) return error;
  sockaddr_storage to{};
  socklen_t len = 0;
  if (!resolve(to_ip, to_port, to, len)) {
    ::close(fd);
    return "cannot resolve " + to_ip;
  }
  if (::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), len) < 0)
    error = std::strerror(errno);
  ::close(fd);
  return error;
}

}  // namespace talvor::test
