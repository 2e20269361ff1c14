// talvor-fake-xplane: the fake X-Plane peer as a program, for manual runs.
//   talvor-fake-xplane [--http-port N] [--udp-port N] [--host ADDR] [--beacon]
//                      [--reply-from-other-port] [--head X,Y,Z[,HEADING,PITCH,ROLL]]
// Listens on loopback only; prints its ports and the pilot's head view it
// starts from; logs requests and packets to stdout once a second; ends on
// Ctrl+C. Port 0 picks a free port.
// With --beacon it announces itself once a second, as X-Plane does, on the
// loopback interface and on the system's default multicast interface, always
// with TTL 0 so the beacon stays on this machine. A listener on its default
// interface takes the machine's own address from that beacon, so the UDP
// interface then listens on every address but answers this machine only.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "fake_xplane.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

constexpr const char* kUsage =
    "usage: talvor-fake-xplane [--http-port N] [--udp-port N] [--host 127.0.0.1|::1] [--beacon]"
    " [--reply-from-other-port] [--head X,Y,Z[,HEADING,PITCH,ROLL]]\n";

[[noreturn]] void usage_error(const std::string& why) {
  const auto& h = talvor::test::kFakeDefaultHead;
  std::cerr << "talvor-fake-xplane: " << why << "\n"
            << kUsage << "  --head: the pilot's head view to start from, in metres and degrees (default " << h.x
            << "," << h.y << "," << h.z << "," << h.heading << "," << h.pitch << "," << h.roll << ")\n";
  std::exit(2);
}

// A port number 0 to 65535, digits only.
std::optional<uint16_t> parse_port(const std::string& text) {
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v > 65535) return std::nullopt;
  return uint16_t(v);
}
}  // namespace

int main(int argc, char** argv) {
  talvor::test::FakeXPlaneOptions opt;
  opt.http_port = 8086;
  opt.udp_port = 49000;
  bool beacon = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) usage_error("missing value after " + a);
      return argv[++i];
    };
    auto port = [&]() -> uint16_t {
      const std::string v = next();
      const auto p = parse_port(v);
      if (!p) usage_error(a + " takes a port number 0 to 65535, not \"" + v + "\"");
      return *p;
    };
    if (a == "--http-port") {
      opt.http_port = port();
    } else if (a == "--udp-port") {
      opt.udp_port = port();
    } else if (a == "--head") {
      const std::string v = next();
      const auto head = talvor::test::fake_parse_head(v);
      if (!head) usage_error("--head takes three or six numbers separated by commas, not \"" + v + "\"");
      opt.head = *head;
    } else if (a == "--host") {
      std::string h = next();
      if (h != "127.0.0.1" && h != "::1") usage_error("--host takes only 127.0.0.1 or ::1");
      opt.http_host = opt.udp_host = h;
    } else if (a == "--beacon") {
      beacon = true;
    } else if (a == "--reply-from-other-port") {
      opt.reply_from_other_port = true;
    } else {
      usage_error("unknown option " + a);
    }
  }
  if (beacon && opt.udp_host == "127.0.0.1") {
    opt.udp_host = "0.0.0.0";
    opt.local_senders_only = true;
  }
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  talvor::test::FakeXPlane fake(opt);
  if (!fake.start_error().empty()) {
    std::cerr << fake.start_error() << "\n";
    return 1;
  }
  std::cout << "web API on " << opt.http_host << ":" << fake.http_port() << ", UDP on " << opt.udp_host << ":"
            << fake.udp_port() << std::endl;
  if (opt.reply_from_other_port) std::cout << "UDP replies leave from port " << fake.udp_reply_port() << std::endl;
  const auto& h = opt.head;
  std::cout << "pilot's head at x " << h.x << " y " << h.y << " z " << h.z << " m, heading " << h.heading
            << " pitch " << h.pitch << " roll " << h.roll << " degrees" << std::endl;
  size_t http_seen = 0, udp_seen = 0, ws_seen = 0;
  std::set<std::string> beacon_errors;  // each told once
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (beacon) {
      talvor::test::FakeBeacon b;
      b.port = fake.udp_port();
      for (const char* via : {"127.0.0.1", "0.0.0.0"}) {
        auto err = talvor::test::fake_send_beacon_multicast(talvor::test::fake_becn_bytes(b), 49707, via);
        if (!err.empty() && beacon_errors.insert(std::string(via) + err).second)
          std::cout << "beacon via " << via << ": " << err << std::endl;
      }
    }
    auto h = fake.http_log();
    for (; http_seen < h.size(); ++http_seen) std::cout << h[http_seen].method << " " << h[http_seen].target << "\n";
    auto w = fake.ws_frames();
    for (; ws_seen < w.size(); ++ws_seen) std::cout << "ws " << w[ws_seen] << "\n";
    auto u = fake.udp_log();
    for (; udp_seen < u.size(); ++udp_seen) std::cout << "udp " << u[udp_seen].kind << " " << u[udp_seen].name << "\n";
    std::cout << std::flush;
  }
  fake.stop();
  return 0;
}
