// The shell in normal mode against a fake X-Plane: link results reach the
// window, and the tracker's output reaches the simulator.
#include <gmock/gmock.h>

#include <QRegularExpression>

#include "sim_shell_rig.h"

namespace talvor {
namespace {

using LinkRig = test::SimShellRig;

TEST(ShellLink, LinkStatusShowsConnectionLogAircraftAndFrameRate) {
  LinkRig rig;
  rig.simulator.set_value("sim/aircraft/view/acf_ui_name",
                          test::fake_base64_encode(std::string("Baron 58") + std::string(32, '\0')));
  rig.start();
  AppState& s = rig.state();
  EXPECT_FALSE(s.sim_connected());
  EXPECT_EQ(s.aircraft_name(), QString()) << "emptied for the link to fill";
  const Endpoint e = xplane_endpoint_snapshot(rig.shell->ctx.link);
  EXPECT_EQ(e.port, std::to_string(rig.simulator.http_port()));

  // Replace the saved-view and per-aircraft handlers with recorders.
  std::vector<std::string> fired;
  s.set_seat_views_reload_handler([&] { fired.push_back("seat_views_reload " + s.aircraft_name().toStdString()); });
  s.set_aircraft_changed_handler([&] { fired.push_back("aircraft_changed " + s.aircraft_name().toStdString()); });

  ASSERT_TRUE(test::pump_until([&] { return s.sim_connected() && s.aircraft_name() == "Baron 58"; }));
  EXPECT_THAT(fired, testing::ElementsAre("seat_views_reload Baron 58", "aircraft_changed Baron 58"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d: .+\\n")).match(s.log_text()).hasMatch())
      << s.log_text().toStdString();
  EXPECT_NE(s.link_status_text(), QString());
  EXPECT_EQ(s.sim_info_text(), QStringLiteral("12.1.4"));
  // The fake's frame period is 25 ms.
  EXPECT_TRUE(test::pump_until([&] { return s.sim_fps() == 40; }));
}

TEST(ShellLink, SimulatedHeadToggleWritesThePilotsHead) {
  LinkRig rig;
  rig.env["TLVR_SIMULATED"] = "1";
  // A cockpit view to start from (all zeros reads as no view).
  rig.simulator.set_value("sim/graphics/view/pilots_head_y", 0.6);
  rig.start();
  AppState& s = rig.state();
  ASSERT_TRUE(test::pump_until([&] { return s.sim_connected(); }));
  EXPECT_FALSE(s.tracking_running());
  rig.simulator.clear_logs();
  (void)send_tracker_command(rig.shell->ctx.tracker, TrackerCommand::toggle());

  EXPECT_TRUE(test::pump_until([&] { return s.tracking_readying(); })) << "the countdown is shown";
  auto head_written = [&] {
    for (const std::string& frame : rig.simulator.ws_frames()) {
      if (frame.find("dataref_set_values") != std::string::npos) return true;
    }
    for (const test::FakeUdpPacket& p : rig.simulator.udp_log()) {
      if (p.kind == "DREF" && p.name.find("pilots_head") != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(test::pump_until(head_written));
  EXPECT_TRUE(test::pump_until([&] { return s.tracking_running() && !s.tracking_readying(); }));
}

}  // namespace
}  // namespace talvor
