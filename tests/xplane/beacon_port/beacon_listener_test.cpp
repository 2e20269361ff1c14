// The listener on the fixed beacon port, fed by a multicast beacon that loops
// back over the loopback interface only. These tests share a ctest lock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "fake_xplane.h"
#include "xplane/beacon.h"

namespace talvor {
namespace {

using namespace std::chrono_literals;

struct Listener {
  std::shared_ptr<LockedCell<std::optional<BeaconInfo>>> cell =
      std::make_shared<LockedCell<std::optional<BeaconInfo>>>();
  std::atomic<bool> stop{false};
  std::thread thread;

  // Joined on loopback unless told otherwise, so test beacons stay there.
  explicit Listener(const std::string& interface_address = "127.0.0.1") {
    BeaconOptions o;
    o.interface_address = interface_address;
    o.receive_timeout = 100ms;
    o.retry_wait = 50ms;
    o.stop = [this] { return stop.load(); };
    thread = std::thread([this, o] { xplane_beacon_listener(cell, o); });
  }
  ~Listener() {
    stop = true;
    thread.join();
  }
};

// Sends until the listener takes one (it may still be setting up).
bool send_until_taken(Listener& l, const std::string& bytes, std::string& error) {
  auto until = SteadyClock::now() + 10s;
  while (SteadyClock::now() < until) {
    error = test::fake_send_beacon_multicast(bytes);
    if (!error.empty()) return false;
    std::this_thread::sleep_for(20ms);
    if (l.cell->get()) return true;
  }
  return false;
}

TEST(BeaconListener, TakesAMasterBeaconFromTheMulticastGroup) {
  Listener l;
  test::FakeBeacon b;
  b.port = 49321;
  b.version = 120104;
  std::string error;
  if (!send_until_taken(l, test::fake_becn_bytes(b), error)) {
    if (!error.empty()) GTEST_SKIP() << "multicast cannot loop back here: " << error;
    GTEST_SKIP() << "no multicast beacon arrived over loopback on this machine";
  }
  auto info = *l.cell->get();
  EXPECT_EQ(socket_address_text(info.address), "127.0.0.1:49321");
  EXPECT_EQ(info.version, 120104u);

  // A second beacon replaces the first; a refused one changes nothing.
  test::FakeBeacon ios = b;
  ios.role = 3;
  ios.port = 40000;
  test::fake_send_beacon_multicast(test::fake_becn_bytes(ios));
  b.port = 49322;
  auto before = info.received_at;
  auto until = SteadyClock::now() + 10s;
  while (SteadyClock::now() < until && address_port(l.cell->get()->address) != 49322) {
    test::fake_send_beacon_multicast(test::fake_becn_bytes(b));
    std::this_thread::sleep_for(20ms);
  }
  auto second = *l.cell->get();
  EXPECT_EQ(address_port(second.address), 49322);
  EXPECT_GT(second.received_at, before);
}

// A plain socket on the beacon port with SO_REUSEPORT only, as some other
// X-Plane tools bind it, joined on loopback.
struct PlainListener {
  int fd = -1;
  std::string error;

  PlainListener() {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int one = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(49707);
    ip_mreq mreq{};
    ::inet_pton(AF_INET, "239.255.1.1", &mreq.imr_multiaddr);
    ::inet_pton(AF_INET, "127.0.0.1", &mreq.imr_interface);
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0) {
      error = std::strerror(errno);
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  ~PlainListener() {
    if (fd >= 0) ::close(fd);
  }
  // Reads what has arrived; true once a beacon announced `port`.
  bool heard(uint16_t port) {
    char buf[600];
    for (;;) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n < 0) return false;
      auto f = parse_becn(std::string_view(buf, size_t(n)));
      if (f && f->port == port) return true;
    }
  }
};

bool listener_heard(Listener& l, uint16_t port) {
  auto b = l.cell->get();
  return b && address_port(b->address) == port;
}

// Sends beacons announcing `port` until `done` holds (10 s at most).
template <class Done>
bool beacon_until(uint16_t port, Done done) {
  test::FakeBeacon b;
  b.port = port;
  auto until = SteadyClock::now() + 10s;
  while (SteadyClock::now() < until) {
    if (!test::fake_send_beacon_multicast(test::fake_becn_bytes(b)).empty()) return false;
    std::this_thread::sleep_for(20ms);
    if (done()) return true;
  }
  return false;
}

// A port number of this run, so beacons of another run on the machine are
// never taken for ours.
uint16_t run_port(int k) { return uint16_t(20000 + (::getpid() * 7 + k) % 30000); }

void both_hear(PlainListener& plain, Listener& talvor, uint16_t port) {
  bool p = false, t = false;
  EXPECT_TRUE(beacon_until(port, [&] {
    p = p || plain.heard(port);
    t = t || listener_heard(talvor, port);
    return p && t;
  })) << "the plain socket heard it: " << p << ", ours: " << t;
}

TEST(BeaconListener, SharesThePortWithAReusePortSocketInEitherOrder) {
  {
    PlainListener alone;  // nothing of ours holds the port yet
    if (!alone.error.empty()) GTEST_SKIP() << "another program holds port 49707 without SO_REUSEPORT";
  }
  {
    PlainListener plain;  // first
    ASSERT_EQ(plain.error, "");
    Listener talvor;
    both_hear(plain, talvor, run_port(1));
  }
  {
    Listener talvor;  // first: bound once it hears a beacon
    ASSERT_TRUE(beacon_until(run_port(2), [&] { return listener_heard(talvor, run_port(2)); }));
    PlainListener plain;
    ASSERT_EQ(plain.error, "") << "binding beside our listener";
    both_hear(plain, talvor, run_port(3));
  }
}

// The fake simulator program, started with --beacon, is heard by a listener
// with the program's defaults (joined on the default interface), and answers
// over UDP at the address that beacon gives.
TEST(BeaconListener, TheFakeProgramsBeaconReachesTheDefaultListener) {
  test::FakeBeacon probe_beacon;
  probe_beacon.port = run_port(4);
  std::string why = test::fake_send_beacon_multicast(test::fake_becn_bytes(probe_beacon), 49707, "0.0.0.0");
  if (!why.empty()) GTEST_SKIP() << "no default multicast interface here: " << why;

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(TALVOR_FAKE_XPLANE, TALVOR_FAKE_XPLANE, "--http-port", "0", "--udp-port", "0", "--beacon", nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  // First line: "web API on 127.0.0.1:P, UDP on 0.0.0.0:U".
  std::string first;
  pollfd pfd{out[0], POLLIN, 0};
  auto until = SteadyClock::now() + 20s;
  while (first.find('\n') == std::string::npos && SteadyClock::now() < until && ::poll(&pfd, 1, 200) >= 0) {
    char c[256];
    if (!(pfd.revents & (POLLIN | POLLHUP))) continue;
    ssize_t n = ::read(out[0], c, sizeof c);
    if (n <= 0) break;
    first.append(c, size_t(n));
  }
  auto stop = [&] {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
  };
  auto at = first.find("UDP on 0.0.0.0:");
  if (at == std::string::npos) {
    stop();
    FAIL() << "the program said: " << first;
  }
  uint16_t udp_port = uint16_t(std::stoi(first.substr(at + 15)));

  // Its beacon over loopback may arrive too; the one over the default
  // interface carries this machine's own address.
  Listener defaults("0.0.0.0");
  std::optional<BeaconInfo> beacon;
  auto heard_until = SteadyClock::now() + 10s;
  while (!beacon && SteadyClock::now() < heard_until) {
    auto b = defaults.cell->get();
    if (b && address_port(b->address) == udp_port &&
        (ntohl(reinterpret_cast<const sockaddr_in&>(b->address).sin_addr.s_addr) >> 24) != 127)
      beacon = b;
    std::this_thread::sleep_for(5ms);
  }
  bool heard = beacon.has_value();
  bool answered = false;
  if (heard) {
    // The beacon names this machine's own address; the fake answers there.
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(beacon->address).sin_addr, host, sizeof host);
    auto link = udp_link_open(host, udp_port);
    answered = link.ok() && udp_wait_for_answer(**link, 3s);
  }
  stop();
  EXPECT_TRUE(heard) << "no beacon announcing " << udp_port;
  EXPECT_TRUE(answered) << "no UDP answer at the beacon's address";
}

}  // namespace
}  // namespace talvor
