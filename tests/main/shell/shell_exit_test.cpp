// The way out: the window closed, SIGTERM or SIGINT all end the event loop,
// and the snapshot sent last is in settings.json before the process ends.
#include <QQuickWindow>
#include <QTimer>

#include <csignal>

#include "main/ui_settings.h"
#include "settings/config.h"
#include "shell_rig.h"

namespace talvor {
namespace {

using test::ShellRig;

TEST(ShellExit, LastSnapshotIsWrittenWhicheverWayTheProgramEnds) {
  enum class End { CloseWindow, Sigterm, Sigint };
  for (End end : {End::CloseWindow, End::Sigterm, End::Sigint}) {
    SCOPED_TRACE(static_cast<int>(end));
    ShellRig rig;
    rig.env["TLVR_DEMO"] = "";
    rig.start();
    ShellWindow& window = *rig.shell->window;
    // Once the loop runs: a settings change, then at once the end.
    QTimer::singleShot(0, [&rig, &window, end] {
      Saved snapshot = settings_from_ui(window.state());
      snapshot.preset_name = "Last words";
      rig.shell->ctx.store->save(snapshot);
      switch (end) {
        case End::CloseWindow: window.window().adapter().close(); break;
        case End::Sigterm: std::raise(SIGTERM); break;
        case End::Sigint: std::raise(SIGINT); break;
      }
    });
    EXPECT_EQ(app_run(*rig.shell), 0);
    EXPECT_FALSE(rig.shell->window) << "the window is released";
    auto written = read_settings_file(rig.config() / "settings.json");
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(written->preset_name, "Last words");
  }
}

}  // namespace
}  // namespace talvor
