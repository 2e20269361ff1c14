// One GUI application object for the whole run. The set-up leaves worker
// threads running for good, so the process ends as the program does: without
// static destructors.
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Item properties only: no display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int app_argc = 1;
  static char name[] = "talvor_shell_tests";
  static char* app_argv[] = {name, nullptr};
  new QGuiApplication(app_argc, app_argv);
  const int code = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
  std::quick_exit(code);
}
