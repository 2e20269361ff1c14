// The main window as the shell uses it: construction, its fixed properties,
// a flag set before the run, the run's result, and the size hints an X11
// window manager enforces.
#include "ui/app_window.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "main/ui_post.h"
#include "ui/app_state.h"
#include "xvfb_server.h"

// Last: its macros (None, Bool, ...) clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace talvor {
namespace {

// One application object per test, on the platform the test names.
class WindowTest : public ::testing::Test {
 protected:
  void start_app(const char* platform) {
    setenv("QT_QPA_PLATFORM", platform, 1);
    app.emplace(argc, argv);
  }
  void TearDown() override { app.reset(); }

  int argc = 1;
  char name[16] = "talvor_main";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<test::XvfbServer> xvfb;  // outlives the application object
  std::optional<QGuiApplication> app;
};

QQuickItem* overlay(const AppWindow& window, const char* loader_name) {
  auto* loader = window.adapter().findChild<QQuickItem*>(loader_name);
  return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

TEST_F(WindowTest, OpensHiddenWithItsFixedProperties) {
  start_app("offscreen");
  auto window = app_window_new();
  ASSERT_TRUE(window) << window.error();
  QQuickWindow& adapter = app_window_adapter_rc(*window);
  EXPECT_EQ(&adapter, &window->adapter());
  EXPECT_FALSE(adapter.isVisible());
  EXPECT_NE(adapter.handle(), nullptr);
  EXPECT_EQ(adapter.title(), "Talvor");
  EXPECT_EQ(adapter.size(), QSize(1180, 820));
  EXPECT_EQ(adapter.minimumSize(), QSize(760, 560));
  EXPECT_EQ(adapter.color(), QColor(0, 0, 0));
  EXPECT_EQ(QGuiApplication::font().family(), "Inter");

  const QIcon icon = QGuiApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(256, 256)});
  EXPECT_TRUE(icon.pixmap(256, 256).hasAlphaChannel());

  // The state is the engine's own and starts at its initial values.
  EXPECT_FALSE(window->state().help_visible());
  EXPECT_EQ(overlay(*window, "helpSheetLoader"), nullptr);
}

TEST_F(WindowTest, FlagSetBeforeTheRunShowsOnFirstDisplay) {
  start_app("offscreen");
  auto window = app_window_new();
  ASSERT_TRUE(window) << window.error();
  window->state().set_help_visible(true);

  bool help_on_first_frame = false;
  bool framed = false;
  QQuickWindow& adapter = window->adapter();
  QObject::connect(&adapter, &QQuickWindow::frameSwapped, &adapter, [&] {
    if (framed) return;
    framed = true;
    QQuickItem* help = overlay(*window, "helpSheetLoader");
    help_on_first_frame = adapter.isVisible() && help && help->isVisible();
    QCoreApplication::quit();
  }, Qt::QueuedConnection);
  QTimer::singleShot(std::chrono::seconds(30), [] { QCoreApplication::exit(2); });

  const auto run = app_window_run(*window);
  EXPECT_TRUE(run) << run.error();
  EXPECT_TRUE(framed);
  EXPECT_TRUE(help_on_first_frame);
  EXPECT_FALSE(adapter.isVisible());
}

TEST_F(WindowTest, RunEndingWithAnErrorCodeIsAnError) {
  start_app("offscreen");
  auto window = app_window_new();
  ASSERT_TRUE(window) << window.error();
  ui_post_new(&window->adapter())([] { QCoreApplication::exit(3); });
  const auto run = app_window_run(*window);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "the event loop ended with code 3");
}

TEST_F(WindowTest, MarkupThatDoesNotLoadIsAnError) {
  start_app("offscreen");
  const auto missing = app_window_new_from("qrc:/Talvor/NoSuchWindow.qml");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("the window's markup did not load: "), std::string::npos)
      << missing.error();
  const auto item = app_window_new_from("qrc:/Talvor/HomeView.qml");
  ASSERT_FALSE(item);
  EXPECT_EQ(item.error(), "the window's markup holds no window");
}

TEST(WindowWithoutApplication, MakesOneAndKeepsItForItsLife) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  {
    auto window = app_window_new();
    ASSERT_TRUE(window) << window.error();
    EXPECT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    const AppWindow copy = *window;
    window = make_error("dropped");
    EXPECT_NE(QCoreApplication::instance(), nullptr);  // the copy holds it
    EXPECT_EQ(copy.adapter().title(), "Talvor");
  }
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(WindowTest, X11WindowCarriesTheMinimumSizeHint) {
  auto server = test::XvfbServer::start();
  ASSERT_TRUE(server) << server.error();
  xvfb = std::move(*server);
  setenv("DISPLAY", xvfb->display().c_str(), 1);
  // The hints need no drawing; the software renderer keeps the GL driver,
  // which leaks from a module it unloads, out of the process.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  start_app("xcb");
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  auto window = app_window_new();
  ASSERT_TRUE(window) << window.error();
  QQuickWindow& adapter = window->adapter();
  adapter.show();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!adapter.isExposed() && std::chrono::steady_clock::now() < deadline) {
    QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  ASSERT_TRUE(adapter.isExposed());

  Display* display = XOpenDisplay(xvfb->display().c_str());
  ASSERT_NE(display, nullptr);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(display, adapter.winId(), &hints, &supplied), 0);
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 760);
  EXPECT_EQ(hints.min_height, 560);
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(display, adapter.winId(), &attributes), 0);
  EXPECT_EQ(attributes.width, 1180);
  EXPECT_EQ(attributes.height, 820);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace talvor
