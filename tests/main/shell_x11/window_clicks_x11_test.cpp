// Clicks on the set-up shell's window on a private Xvfb, with xdotool, while
// the window's key handler lacks the focus (at the start, or after typing in
// a text field): each click acts at once, and the window's keys work after it.
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <string>
#include <vector>

#include "../shell/window_items.h"
#include "fake_xplane.h"
#include "shell_x11_test.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace talvor {
namespace {

using Kind = TrackerCommand::Kind;

class WindowClicksX11 : public test::ShellX11Test {
 protected:
  // Opens the window with the settings sheet on `page` (-1: closed). In demo
  // mode the test takes the tracker's commands itself.
  void open(int page, bool demo = true) {
    rig.hold_tracker = demo;
    ASSERT_NO_FATAL_FAILURE(start(nullptr, demo));
    AppState& s = rig.state();
    if (page >= 0) {
      s.set_settings_page(page);
      s.set_settings_open(true);
    }
    // Inside the private server's screen, so every point can be clicked.
    window().resize(1000, 740);
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NE(key_handler(), nullptr);
    EXPECT_FALSE(key_handler()->hasActiveFocus());
  }

  QQuickItem* item(const char* name) { return test::find_item(window().contentItem(), name); }
  QQuickItem* item(const char* outer, const char* name) { return test::find_item(item(outer), name); }
  QQuickItem* key_handler() { return item("keyHandler"); }
  bool handler_has_focus() { return test::pump_until([&] { return key_handler()->hasActiveFocus(); }); }

  // Waits until `item` stands still in the window (sheets slide in), then
  // clicks it with the real pointer, `at` inside it (its middle by default).
  void click(QQuickItem* target, QPointF at = {-1, -1}) {
    ASSERT_NE(target, nullptr);
    if (at.x() < 0) at = QPointF(target->width() / 2, target->height() / 2);
    QPointF seen(-1e9, -1e9);
    ASSERT_TRUE(test::pump_until([&] {
      const QPointF now = target->mapToScene(at);
      const bool still = now == seen;
      seen = now;
      return still && now.x() >= 0 && now.y() >= 0 && now.x() < window().width() && now.y() < window().height();
    })) << "never stood still in the window";
    ASSERT_TRUE(x11->click(window(), seen.toPoint()));
  }
  void type(const std::string& keys) { ASSERT_EQ(test::xdotool(x11->display(), {"key", keys}), 0); }

  // The tracker commands sent since the last call, configurations left out.
  std::vector<Kind> sent() {
    std::vector<Kind> kinds;
    for (;;) {
      const TrackerCommand c = tracker_command_try_recv(*rig.tracker);
      if (c.kind == Kind::None) return kinds;
      if (c.kind != Kind::Configure) kinds.push_back(c.kind);
    }
  }
  // Waits for the next command the keys or clicks send.
  Kind next_sent() {
    std::vector<Kind> got;
    test::pump_until([&] {
      got = sent();
      return !got.empty();
    });
    EXPECT_LE(got.size(), 1u);
    return got.empty() ? Kind::None : got.front();
  }
};

FakeCameraScript webcam() {
  FakeCameraScript c;
  c.name = "Desk";
  c.modes = {{PixelFormat::Yuyv, 640, 480, 1, 30}};
  c.frames = {std::make_shared<const std::vector<std::uint8_t>>(640 * 480 * 2, 60)};
  return c;
}

// The real tracker, linked to a fake X-Plane: the click reaches the dial.
TEST_F(WindowClicksX11, OneClickOnStartStartsTheCountdown) {
  test::FakeXPlane sim;
  ASSERT_EQ(sim.start_error(), "");
  Saved saved;
  saved.xplane_port = std::to_string(sim.http_port());
  saved.xplane_udp_port = std::to_string(sim.udp_port());
  rig.write_settings(saved);
  rig.probe.wait = std::chrono::milliseconds(200);
  rig.cameras.cameras = {webcam()};
  ASSERT_NO_FATAL_FAILURE(open(-1, false));
  AppState& s = rig.state();
  ASSERT_TRUE(test::pump_until([&] { return s.sim_connected(); })) << "linked to the fake X-Plane";

  ASSERT_NO_FATAL_FAILURE(click(item("DialTouchArea")));
  EXPECT_TRUE(test::pump_until([&] { return s.tracking_readying(); })) << "no countdown";
  ASSERT_TRUE(handler_has_focus());
  s.set_intervention(1.5f);
  type("0");
  EXPECT_TRUE(test::pump_until([&] { return s.intervention() == 1.0f; })) << "the window's keys work";
}

TEST_F(WindowClicksX11, AfterTheSearchFieldOneClickTogglesTheSwitch) {
  ASSERT_NO_FATAL_FAILURE(open(1));
  AppState& s = rig.state();
  // Switching the controller off takes the search field away.
  QPointer<QQuickItem> search = item("CommandSearchInput");
  ASSERT_TRUE(search);
  ASSERT_NO_FATAL_FAILURE(click(search));
  ASSERT_TRUE(test::pump_until([&] { return search->hasActiveFocus(); }));
  // The field takes "p"; the window's start/pause key stays out of it.
  type("p");
  ASSERT_TRUE(test::pump_until([&] { return search->property("text").toString() == "p"; }));
  EXPECT_EQ(sent(), std::vector<Kind>{});
  EXPECT_FALSE(key_handler()->hasActiveFocus());

  const bool was = s.controller_enabled();
  ASSERT_NO_FATAL_FAILURE(click(item("ControllerSwitch", "touch")));
  EXPECT_TRUE(test::pump_until([&] { return s.controller_enabled() != was; })) << "the click was lost";
  ASSERT_TRUE(handler_has_focus());
  type("space");
  EXPECT_EQ(next_sent(), Kind::Recenter);
  type("p");
  EXPECT_EQ(next_sent(), Kind::Toggle);
}

// A drag on the Intervention slider as the first press: the press sets the
// value, the move sets it again, and the window's keys work after the release.
TEST_F(WindowClicksX11, ADragOnASliderMovesItAndLeavesTheKeysWorking) {
  ASSERT_NO_FATAL_FAILURE(open(0));
  AppState& s = rig.state();
  QQuickItem* slider = item("InterventionRow", "slider");
  ASSERT_NE(slider, nullptr);
  ASSERT_EQ(s.intervention(), 1.0f);
  // 0.4 to 2.0 over the handle's run: a quarter in is 0.8, three quarters 1.6.
  const auto at = [&](double f) {
    return slider->mapToScene(QPointF(11 + f * (slider->width() - 22), slider->height() / 2)).toPoint();
  };
  const QPoint from = at(0.25);
  const QPoint to = at(0.75);
  ASSERT_TRUE(QRect(0, 0, window().width(), window().height()).contains(to)) << "the slider is out of reach";
  const std::string id = std::to_string(window().winId());
  ASSERT_EQ(test::xdotool(x11->display(), {"mousemove", "--window", id, std::to_string(from.x()),
                                           std::to_string(from.y()), "mousedown", "1"}),
            0);
  ASSERT_TRUE(test::pump_until([&] { return s.intervention() == 0.8f; })) << s.intervention();
  ASSERT_EQ(test::xdotool(x11->display(), {"mousemove", "--window", id, std::to_string(to.x()),
                                           std::to_string(to.y()), "mouseup", "1"}),
            0);
  ASSERT_TRUE(test::pump_until([&] { return s.intervention() == 1.6f; })) << s.intervention();
  ASSERT_TRUE(handler_has_focus());
  type("p");
  EXPECT_EQ(next_sent(), Kind::Toggle);
  type("0");
  EXPECT_TRUE(test::pump_until([&] { return s.intervention() == 1.0f; }));
}

// An address typed without Return is saved by one click on the switch.
TEST_F(WindowClicksX11, OneClickOnTheCustomAddressSwitchSavesTheTypedAddress) {
  Saved saved;
  saved.connection_mode = 1;
  saved.custom_connection = true;
  saved.xplane_host = "127.0.0.1";
  rig.write_settings(saved);
  ASSERT_NO_FATAL_FAILURE(open(3));
  AppState& s = rig.state();
  QQuickItem* field = item("IpAddressField", "input");
  ASSERT_NE(field, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(field));
  ASSERT_TRUE(test::pump_until([&] { return field->hasActiveFocus(); }));
  type("ctrl+a");
  ASSERT_EQ(test::xdotool(x11->display(), {"type", "127.0.0.4"}), 0);
  ASSERT_TRUE(test::pump_until([&] { return s.xplane_host() == "127.0.0.4"; })) << s.xplane_host().toStdString();

  ASSERT_NO_FATAL_FAILURE(click(item("CustomAddressSwitch", "touch")));
  auto written = rig.wait_for_file([](const Saved& f) { return !f.custom_connection; });
  ASSERT_TRUE(written) << "the click was lost";
  EXPECT_EQ(written->xplane_host, "127.0.0.4");
  ASSERT_TRUE(handler_has_focus());
  type("p");
  EXPECT_EQ(next_sent(), Kind::Toggle);
}

}  // namespace
}  // namespace talvor
