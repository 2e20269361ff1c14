// Renders one component of the Talvor QML module (or the whole window) to a
// PNG. Run it under xvfb-run with the normal X11 backend: the offscreen
// platform draws no graphical effects.
//
//   talvor-snapshot [--component AppWindow] [--size 960x640] [--set prop=value]... --out file.png
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

#include "ui/engine_setup.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: talvor-snapshot [--component NAME] [--size WxH] "
               "[--set prop=value]... [--wait MS] --out FILE.png\n");
  return 2;
}

QVariant parse_value(const QString& text) {
  if (text == "true") return true;
  if (text == "false") return false;
  bool ok = false;
  const int i = text.toInt(&ok);
  if (ok) return i;
  const double d = text.toDouble(&ok);
  if (ok) return d;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QString component = "AppWindow";
  QString out;
  int width = 0;
  int height = 0;
  int wait_ms = 700;
  QList<QPair<QString, QVariant>> sets;

  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool has_next = i + 1 < args.size();
    if (a == "--component" && has_next) {
      component = args[++i];
    } else if (a == "--out" && has_next) {
      out = args[++i];
    } else if (a == "--wait" && has_next) {
      wait_ms = args[++i].toInt();
    } else if (a == "--size" && has_next) {
      const QStringList wh = args[++i].split('x');
      if (wh.size() != 2) return usage();
      width = wh[0].toInt();
      height = wh[1].toInt();
      if (width <= 0 || height <= 0) return usage();
    } else if (a == "--set" && has_next) {
      const QString kv = args[++i];
      const int eq = kv.indexOf('=');
      if (eq <= 0) return usage();
      sets.append({kv.left(eq), parse_value(kv.mid(eq + 1))});
    } else {
      return usage();
    }
  }
  if (out.isEmpty()) return usage();

  QQmlEngine engine;
  talvor::setup_engine(engine);
  QQmlComponent comp(&engine, QUrl(QStringLiteral("qrc:/Talvor/%1.qml").arg(component)));
  std::unique_ptr<QObject> root(comp.create());
  if (!root) {
    std::fprintf(stderr, "talvor-snapshot: %s\n", qPrintable(comp.errorString()));
    return 1;
  }
  for (const auto& [name, value] : sets) {
    if (!root->setProperty(name.toUtf8().constData(), value)) {
      std::fprintf(stderr, "talvor-snapshot: no property %s on %s\n", qPrintable(name),
                   qPrintable(component));
      return 1;
    }
  }

  std::unique_ptr<QQuickWindow> own_window;
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (!window) {
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
      std::fprintf(stderr, "talvor-snapshot: %s is neither a window nor an item\n",
                   qPrintable(component));
      return 1;
    }
    own_window = std::make_unique<QQuickWindow>();
    item->setParentItem(own_window->contentItem());
    if (width == 0) width = int(item->width());
    if (height == 0) height = int(item->height());
    window = own_window.get();
  }
  if (width > 0 && height > 0) window->resize(width, height);
  window->show();

  int rc = 1;
  QTimer::singleShot(wait_ms, [&] {
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(out)) {
      std::fprintf(stderr, "talvor-snapshot: could not write %s\n", qPrintable(out));
      rc = 1;
    } else {
      std::printf("%s %dx%d\n", qPrintable(out), image.width(), image.height());
      rc = 0;
    }
    QCoreApplication::quit();
  });
  app.exec();
  own_window.reset();
  return rc;
}
