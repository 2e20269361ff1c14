// TrackIR registration, web links, the camera privacy page and the
// simulator reconnect on the set-up shell.
#include <gmock/gmock.h>

#include <thread>

#include "main/link_callbacks.h"
#include "output/trackir_provider.h"
#include "sim_shell_rig.h"

namespace talvor {
namespace {

using test::ShellRig;
using testing::ElementsAre;
using testing::StartsWith;

struct DemoRig : ShellRig {
  DemoRig() {
    env["TLVR_DEMO"] = "";
    start();
  }
};

TEST(ShellTrackir, RegisterAndRestoreShowTheirMessageAndWhatTheRegistrySays) {
  DemoRig rig;
  AppState& s = rig.state();
  s.trackir_register();
  EXPECT_EQ(s.trackir_message(), "NPClient64.dll was not found next to the app.");
  EXPECT_FALSE(s.trackir_registered());

  // Someone else registered this folder meanwhile: the flag follows the registry.
  rig.registry->put(kNpclientLocationKey, kNpclientPathValue,
                    RegistryValue::text(path_normalize_for_compare(rig.config())));
  s.trackir_register();
  EXPECT_TRUE(s.trackir_registered());
  rig.registry->put(kNpclientLocationKey, kNpclientPathValue, RegistryValue::text("C:/Other/"));

  test::write_text(rig.config() / kNpclientLibraryName, "");
  s.trackir_register();
  EXPECT_EQ(s.trackir_message(), "");
  EXPECT_TRUE(s.trackir_registered());
  s.trackir_restore();
  EXPECT_EQ(s.trackir_message(), "");
  EXPECT_FALSE(s.trackir_registered());
  EXPECT_EQ(npclient_path_read(*rig.registry, trackir_registry_keys()), "C:/Other/");

  rig.registry->fail(InMemoryRegistryStore::Op::Write, kNpclientLocationKey);
  s.trackir_register();
  EXPECT_THAT(s.trackir_message().toStdString(), StartsWith("Could not register: "));
  EXPECT_FALSE(s.trackir_registered());
}

TEST(ShellLinks, OnlySecureWebAddressesAreOpened) {
  DemoRig rig;
  AppState& s = rig.state();
  const std::vector<std::pair<QString, bool>> cases{
      {QStringLiteral("https://example.com/help?q=a b;c"), true},
      {QStringLiteral("https://"), true},
      {QStringLiteral("https:/"), false},
      {QStringLiteral("http://example.com"), false},
      {QStringLiteral("HTTPS://example.com"), false},
      {QStringLiteral("file:///etc/passwd"), false},
      {QStringLiteral("/etc/passwd"), false},
      {QStringLiteral("ms-settings:privacy-webcam"), false},
      {QStringLiteral(" https://example.com"), false},
      {QString(), false},
  };
  std::vector<std::string> expected;
  for (const auto& [text, opened] : cases) {
    EXPECT_EQ(open_link_allowed(text), opened) << text.toStdString();
    s.open_link(text);
    if (opened) expected.push_back(text.toStdString());
  }
  EXPECT_EQ(rig.opener->opened(), expected);

  // A failing opener changes nothing for the window.
  rig.opener->fail_with("no browser");
  s.open_link(QStringLiteral("https://example.com"));
  EXPECT_EQ(rig.opener->opened().size(), expected.size() + 1);
}

TEST(ShellLinks, PrivacyButtonAsksForTheCameraPrivacyPage) {
  DemoRig rig;
  rig.opener->fail_with("not here");
  rig.state().open_camera_privacy_settings();
  EXPECT_THAT(rig.opener->opened(), ElementsAre("ms-settings:privacy-webcam"));
}

TEST(ShellLinks, ReconnectWritesTheWindowsAddressAndWakesTheLinkAlsoWithoutAWindow) {
  DemoRig rig;
  AppState& s = rig.state();
  const XPlaneLink& link = rig.shell->ctx.link;
  s.set_xplane_host(QStringLiteral("  192.168.1.20 "));
  s.set_xplane_port(QStringLiteral("8087"));
  s.set_xplane_udp_port(QString());
  s.set_custom_connection(true);
  struct Mode {
    int mode;
    std::uint8_t cell;
    bool udp_before, udp_after;
  };
  for (const Mode& m : {Mode{1, 1, false, true}, Mode{2, 2, true, false}, Mode{0, 0, true, true},
                        Mode{0x102, 2, true, false}}) {
    SCOPED_TRACE(m.mode);
    link.udp_active->store(m.udp_before);
    link.reconnect->requested = false;
    s.set_connection_mode(m.mode);
    s.xplane_reconnect();
    EXPECT_EQ(link.mode->load(), m.cell);
    EXPECT_EQ(link.udp_active->load(), m.udp_after);
    EXPECT_TRUE(link.reconnect->requested);
  }
  const Endpoint e = xplane_endpoint_snapshot(link);
  EXPECT_EQ(e.host, "192.168.1.20");
  EXPECT_EQ(e.port, "8087");
  EXPECT_EQ(link.udp_port->get(), "");
  EXPECT_TRUE(link.custom_connection->load());

  // Off the UI thread: only the wake-up.
  link.reconnect->requested = false;
  s.set_xplane_host(QStringLiteral("10.0.0.1"));
  std::thread([&] { s.xplane_reconnect(); }).join();
  EXPECT_TRUE(link.reconnect->requested);
  EXPECT_EQ(xplane_endpoint_snapshot(link).host, "192.168.1.20");
}

TEST(ShellLinks, ReconnectProbesAtOnceInsteadOfAfterTheWait) {
  test::SimShellRig rig;
  const test::FakeXPlane& simulator = rig.simulator;
  rig.probe.wait = std::chrono::seconds(60);
  rig.start();
  AppState& s = rig.state();
  auto probes = [&] {
    int n = 0;
    for (const test::FakeHttpRequest& r : simulator.http_log())
      n += r.target.ends_with("/api/capabilities");
    return n;
  };
  ASSERT_TRUE(test::pump_until([&] { return s.sim_connected(); }));
  const int before = probes();
  ASSERT_GE(before, 1);
  s.xplane_reconnect();
  EXPECT_TRUE(test::pump_until([&] { return probes() > before; }, std::chrono::seconds(20)));
}

}  // namespace
}  // namespace talvor
