#pragma once
// The main window: the QML root window with its engine and the engine's
// AppState. Created once and run once on the UI thread; copies of the handle
// share one window, which goes with the last copy.
#include <memory>
#include <string>

#include "native/result.h"

class QQmlEngine;
class QQuickWindow;

namespace talvor {

class AppState;

class AppWindow {
 public:
  AppState& state() const;
  QQmlEngine& engine() const;
  // The one platform window: the root of the QML tree.
  QQuickWindow& adapter() const;

 private:
  struct Parts;
  explicit AppWindow(std::shared_ptr<Parts> parts) : parts_(std::move(parts)) {}
  std::shared_ptr<Parts> parts_;
  friend Result<AppWindow> app_window_new_from(const std::string& url);
};

// Makes the application object when there is none (the window then keeps
// it), loads the window hidden with its AppState at its initial values and
// creates its platform window. An error when the markup does not load or no
// platform window can be made.
Result<AppWindow> app_window_new();
// The same from another markup file, e.g. "qrc:/Talvor/AppWindow.qml".
Result<AppWindow> app_window_new_from(const std::string& url);

// Shows the window, runs the event loop until the window is closed or the
// loop is told to quit, and hides it again. An error when the loop ends with
// a non-zero code.
Result<void> app_window_run(const AppWindow& window);

// The window's platform window, for popups placed on it.
QQuickWindow& app_window_adapter_rc(const AppWindow& window);

}  // namespace talvor
