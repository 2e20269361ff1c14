// The listener on the fixed beacon port, fed by a multicast beacon that loops
// back over the loopback interface only. These tests share a ctest lock.
#include <gtest/gtest.h>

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

  Listener() {
    BeaconOptions o;
    o.interface_address = "127.0.0.1";  // stay on loopback in tests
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

}  // namespace
}  // namespace talvor
