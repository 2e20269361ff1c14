// Worker results applied on the UI thread.
#include <gmock/gmock.h>

#include <QTimer>

#include <thread>

#include "main/worker_results.h"
#include "shell_rig.h"

namespace talvor {
namespace {

using test::ShellRig;

LinkStatus link_status(bool connected, std::string detail, std::string log) {
  LinkStatus l;
  l.transport_text = connected ? "Web API" : "";
  l.version = std::move(detail);
  l.reachable = connected;
  l.log_chunk = std::move(log);
  l.log_changed = !l.log_chunk.empty();
  return l;
}

TEST(WorkerResults, LinkStatusRules) {
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  rig.start();
  AppState& s = rig.state();

  s.set_diagnostics_visible(true);
  ui_post_link_status(s, link_status(true, "12.1", "00:00:01: up\n"));
  EXPECT_TRUE(s.sim_connected());
  EXPECT_EQ(s.sim_info_text(), QStringLiteral("12.1"));
  EXPECT_FALSE(s.diagnostics_visible());

  // Not connected: the detail is dropped and the panel left alone.
  s.set_diagnostics_visible(true);
  ui_post_link_status(s, link_status(false, "12.4", "00:00:03: down\n"));
  EXPECT_FALSE(s.sim_connected());
  EXPECT_EQ(s.sim_info_text(), QStringLiteral("12.1"));
  EXPECT_TRUE(s.diagnostics_visible());
  EXPECT_EQ(s.log_text(), QStringLiteral("00:00:01: up\n00:00:03: down\n"));
  ui_post_link_status(s, link_status(false, "", ""));
  EXPECT_EQ(s.log_text(), QStringLiteral("00:00:01: up\n00:00:03: down\n")) << "no log text, no change";

  // The V-Ereduv hint shows only while it was never dismissed.
  LinkStatus xcam = link_status(true, "12.1", "");
  xcam.xcamera_detected = true;
  s.set_xcamera_hint_shown(true);
  ui_post_link_status(s, xcam);
  EXPECT_TRUE(s.xcamera_detected());
  EXPECT_FALSE(s.xcamera_hint_visible());
  s.set_xcamera_hint_shown(false);
  ui_post_link_status(s, xcam);
  EXPECT_TRUE(s.xcamera_hint_visible());

  // No aircraft name: nothing is fired.
  int fired = 0;
  s.set_aircraft_changed_handler([&] { ++fired; });
  ui_post_link_status(s, link_status(true, "12.1", ""));
  EXPECT_EQ(fired, 0);
}

TEST(WorkerResults, TrackerStatusFieldsAndAStatusAfterTheWindowIsGone) {
  ShellRig rig;
  rig.env["TLVR_DEMO"] = "";
  rig.start();
  const auto sink = tracker_status_sink(rig.shell->ctx.post, rig.shell->ctx.window);
  TrackerStatus t;
  t.countdown_text = "2";
  t.camera_status = "tracking";
  t.countdown_progress = 0.5f;
  t.frames_per_second = 29;
  t.pose_yaw = 1.5f;
  t.pose_pitch = -2.5f;
  t.pose_roll = 0.25f;
  t.running = true;
  t.paused = true;
  t.readying = true;
  t.face_warning = true;
  t.no_face = true;
  t.camera_stalled = true;
  std::thread([&] { sink(t); }).join();
  AppState& s = rig.state();
  ASSERT_TRUE(test::pump_until([&] { return s.tracking_running(); }));
  EXPECT_TRUE(s.tracking_paused());
  EXPECT_TRUE(s.tracking_readying());
  EXPECT_EQ(s.countdown_progress(), 0.5f);
  EXPECT_EQ(s.countdown_text(), QStringLiteral("2"));
  EXPECT_TRUE(s.tracking_face_lost());
  EXPECT_EQ(s.camera_status_text(), QStringLiteral("tracking"));
  EXPECT_TRUE(s.no_face());
  EXPECT_TRUE(s.camera_waiting());
  EXPECT_EQ(s.camera_fps(), 29);
  EXPECT_EQ(s.head_yaw(), 1.5f);
  EXPECT_EQ(s.head_pitch(), -2.5f);
  EXPECT_EQ(s.head_roll(), 0.25f);

  // Gone window: the status is dropped (AddressSanitizer would see a use).
  app_shutdown(*rig.shell);
  std::thread([&] { sink(t); }).join();
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  EXPECT_TRUE(test::pump_until([&] { return ran; }));
}

}  // namespace
}  // namespace talvor
