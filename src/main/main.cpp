#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "ui/app_window.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

int main() {
  auto window = talvor::app_window_new();
  if (!window) {
    std::fprintf(stderr, "talvor: %s\n", window.error().c_str());
    return 1;
  }
  const auto run = talvor::app_window_run(*window);
  if (!run) {
    std::fprintf(stderr, "talvor: %s\n", run.error().c_str());
    return 1;
  }
  return 0;
}
