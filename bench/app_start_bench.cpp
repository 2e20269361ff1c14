// The program's start and idle cost: time from process start to the window's
// first frame, and resident memory after 10 s of idling with the window open
// (normal mode: the link threads look for X-Plane, the camera lists refresh).
// Run it on a display, e.g. `xvfb-run -a build/bench/bench/app_start_bench`;
// it uses a fresh configuration folder unless TLVR_CONFIG_DIR is set.
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "main/app.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace {

// VmRSS of this process in kB, or -1.
long resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main() {
  const auto started = std::chrono::steady_clock::now();
  char config_template[] = "/tmp/talvor-bench-XXXXXX";
  const bool own_config = !std::getenv("TLVR_CONFIG_DIR");
  if (own_config) {
    if (!mkdtemp(config_template)) return 1;
    setenv("TLVR_CONFIG_DIR", config_template, 1);
  }
  static int argc = 1;
  static char name[] = "app_start_bench";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);

  auto setup = talvor::app_setup();
  if (!setup) {
    std::fprintf(stderr, "set-up failed: %s\n", setup.error().c_str());
    return 1;
  }
  talvor::AppShell& shell = **setup;
  // Set on the render thread, which may be another one.
  std::atomic<double> first_frame_ms{-1};
  QQuickWindow& window = shell.window->window().adapter();
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [&] {
        double none = -1;
        first_frame_ms.compare_exchange_strong(
            none, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
      },
      Qt::DirectConnection);
  long idle_kb = -1;
  QTimer::singleShot(10000, [&] {
    idle_kb = resident_kb();
    QCoreApplication::quit();
  });
  const int code = talvor::app_run(shell);
  std::printf("time to first frame: %.0f ms\n", first_frame_ms.load());
  std::printf("resident memory after 10 s idle: %.1f MiB\n", idle_kb / 1024.0);
  std::fflush(stdout);
  if (own_config) {
    std::error_code ec;
    std::filesystem::remove_all(config_template, ec);
  }
  std::quick_exit(code);
}
