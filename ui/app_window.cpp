#include "ui/app_window.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <string>

#include "ui/app_state.h"
#include "ui/engine_setup.h"

namespace talvor {

// Members go in reverse: the window before the engine that made it and owns
// AppState, the application object last.
struct AppWindow::Parts {
  std::unique_ptr<QGuiApplication> own_app;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
  AppState* state = nullptr;
};

AppState& AppWindow::state() const { return *parts_->state; }
QQmlEngine& AppWindow::engine() const { return *parts_->engine; }
QQuickWindow& AppWindow::adapter() const { return *parts_->window; }

namespace {

std::unique_ptr<QGuiApplication> make_application() {
  static int argc = 1;
  static char name[] = "talvor";
  static char* argv[] = {name, nullptr};
  auto app = std::make_unique<QGuiApplication>(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Talvor"));
  return app;
}

}  // namespace

Result<AppWindow> app_window_new() { return app_window_new_from("qrc:/Talvor/AppWindow.qml"); }

Result<AppWindow> app_window_new_from(const std::string& url) {
  auto parts = std::make_shared<AppWindow::Parts>();
  if (!QCoreApplication::instance()) parts->own_app = make_application();
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    return make_error("the window needs a GUI application object");
  }
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Talvor/icons/talvor.png")));

  parts->engine = std::make_unique<QQmlEngine>();
  parts->state = &setup_engine(*parts->engine);
  QQmlComponent component(parts->engine.get(), QUrl(QString::fromStdString(url)));
  std::unique_ptr<QObject> root(component.create());
  if (!root) {
    return make_error("the window's markup did not load: " +
                      component.errorString().trimmed().toStdString());
  }
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (!window) return make_error("the window's markup holds no window");
  root.release();
  parts->window.reset(window);

  window->create();
  if (!window->handle()) return make_error("the platform window could not be created");
  return AppWindow(std::move(parts));
}

Result<void> app_window_run(const AppWindow& window) {
  QQuickWindow& adapter = window.adapter();
  adapter.show();
  const int code = QGuiApplication::exec();
  adapter.hide();
  if (code != 0) return make_error("the event loop ended with code " + std::to_string(code));
  return {};
}

QQuickWindow& app_window_adapter_rc(const AppWindow& window) { return window.adapter(); }

}  // namespace talvor
