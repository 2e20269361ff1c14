// Renders one component of the Talvor QML module (or the whole window, or a
// QML file outside the module) to a PNG, with AppState set up as given. Run
// it under xvfb-run with QT_QPA_PLATFORM=xcb: the offscreen platform draws no
// graphical effects.
#include <QColor>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "settings/json_form.h"
#include "ui/app_state.h"
#include "ui/app_state_values.h"
#include "ui/engine_setup.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

namespace {

constexpr char kUsage[] = R"(usage: talvor-snapshot [--component NAME | --file PATH.qml] [--size WxH] [--wait MS]
                       [--state FILE.json] [--set NAME=VALUE]... [--prop NAME=VALUE]...
                       [--pointer X,Y] [--wheel X,Y,DY] [--click X,Y[,right]]...
                       [--clock SECONDS] [--print NAME]... [--out FILE.png]
  --component NAME   a component of the module (default AppWindow)
  --file PATH.qml    a QML file instead (it can `import Talvor`)
  --size WxH         the window's size (default: the component's own); a
                     component without a size of its own fills the window
  --wait MS          time to settle before the picture is taken (default 700)
  --state FILE.json  sets AppState members from a JSON object {"name": value, ...}
  --set NAME=VALUE   sets an AppState member, typed by the member: a string as
                     it stands, a number, true or false, a list as JSON
                     (["a","b"], rows as objects [{"name":"Night","custom":true}],
                     thumbnails as image file names, "" for an empty one)
  --prop NAME=VALUE  sets a property of the rendered component
  --pointer X,Y      puts the pointer over that point of the window, to show
                     hover looks (without it the pointer is off the window)
  --wheel X,Y,DY     turns the wheel over that point once the window shows, DY
                     in eighths of a degree (-120 is one notch towards the
                     user: the content moves up); the picture waits --wait after
  --click X,Y[,right]  clicks that point of the window (left button unless
                     ",right"), in the order given, once the window shows; for
                     menus and other looks a click opens
  --clock SECONDS    stops the animation clock at SECONDS, so drifting
                     things hold still where they are at that instant
  --print NAME       prints an AppState member once rendered (at once when
                     nothing is rendered): floats in their shortest form, lists
                     as JSON
  --out FILE.png     where the picture goes (needed unless --print is given)
--state and --set apply in the order given, before the component is made.
)";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int fail(const QString& text) {
  std::fprintf(stderr, "talvor-snapshot: %s\n", qPrintable(text));
  return 1;
}

// The type of an untyped (var) property, guessed from the text.
QVariant guess_value(const QString& text) {
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  bool ok = false;
  const int i = text.toInt(&ok);
  if (ok) return i;
  const double d = text.toDouble(&ok);
  if (ok) return d;
  return text;
}

// Writes a root property from text, typed by the property.
bool set_root_property(QObject& root, const QString& name, const QString& text, QString* error) {
  const QMetaObject* meta = root.metaObject();
  const int index = meta->indexOfProperty(name.toUtf8().constData());
  if (index < 0) {
    *error = QStringLiteral("no property %1 on the component").arg(name);
    return false;
  }
  const QMetaProperty property = meta->property(index);
  QVariant value;
  bool ok = true;
  switch (property.metaType().id()) {
    case QMetaType::QString:
      value = text;
      break;
    case QMetaType::Bool:
      ok = text == QLatin1String("true") || text == QLatin1String("false");
      value = text == QLatin1String("true");
      break;
    case QMetaType::Int:
      value = text.toInt(&ok);
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      value = text.toDouble(&ok);
      break;
    case QMetaType::QVariant:
      value = guess_value(text);
      break;
    default:  // colours, URLs and the like convert from their text
      value = text;
      break;
  }
  if (!ok || !property.write(&root, value)) {
    *error = QStringLiteral("%1: cannot take \"%2\" (a %3)").arg(name, text, property.typeName());
    return false;
  }
  return true;
}

// Compact JSON of any one value.
QString json_text(const QJsonValue& value) {
  const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// One member as --print shows it.
QString print_form(const talvor::AppState& state, const QString& name) {
  const QString kind = talvor::app_state_member_kind(name);
  const QJsonValue value = talvor::app_state_get_json(state, name);
  if (kind == QLatin1String("float")) {
    std::string out;
    talvor::append_json_f32(out, float(value.toDouble()));
    return QString::fromStdString(out);
  }
  if (kind == QLatin1String("int")) return QString::number(value.toInt());
  if (kind == QLatin1String("bool")) return value.toBool() ? "true" : "false";
  if (kind == QLatin1String("string")) return value.toString();
  // Rows keep their fields in the record's order.
  const auto* model = state.property(name.toUtf8().constData()).value<talvor::AppListModel*>();
  QList<QByteArray> fields;
  for (int role = Qt::UserRole; model->roleNames().contains(role); ++role) {
    fields.append(model->roleNames().value(role));
  }
  QStringList rows;
  for (const QJsonValue row : value.toArray()) {
    if (!row.isObject()) {
      rows.append(json_text(row));
      continue;
    }
    QStringList members;
    for (const QByteArray& field : fields) {
      const QString key = QString::fromUtf8(field);
      members.append(json_text(key) + u':' + json_text(row.toObject().value(key)));
    }
    rows.append(u'{' + members.join(u',') + u'}');
  }
  return u'[' + rows.join(u',') + u']';
}

struct Step {
  enum Kind { state_file, set, prop } kind;
  QString name;
  QString value;
};

bool split_assignment(const QString& text, QString& name, QString& value) {
  const qsizetype eq = text.indexOf(u'=');
  if (eq <= 0) return false;
  name = text.left(eq);
  value = text.mid(eq + 1);
  return true;
}

bool apply_state_file(talvor::AppState& state, const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
  if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
    *error = QStringLiteral("%1: expected a JSON object of AppState members").arg(path);
    return false;
  }
  const QJsonObject object = doc.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    QString why;
    if (!talvor::app_state_set_json(state, it.key(), it.value(), &why)) {
      *error = QStringLiteral("%1: %2: %3").arg(path, it.key(), why);
      return false;
    }
  }
  return true;
}

// Hover looks follow the real pointer, which Xvfb starts in the middle of the
// screen, often over the window: put it where asked, or off the window.
void place_pointer(QQuickWindow& window, const std::optional<QPoint>& at) {
  QElapsedTimer waited;
  waited.start();
  while (!window.isExposed() && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  if (at) {
    QCursor::setPos(window.screen(), window.mapToGlobal(*at));
    return;
  }
  const QRect screen = window.screen()->geometry();
  const QRect frame = window.frameGeometry();
  QPoint off = screen.bottomRight();
  if (frame.contains(off)) off = screen.topLeft();
  if (frame.contains(off)) off = QPoint(screen.left(), screen.bottom());
  QCursor::setPos(window.screen(), off);
}

// A wheel turn over `at`, delivered at once; scrolled views settle during the wait.
void turn_wheel(QQuickWindow& window, QPoint at, int dy) {
  QWheelEvent wheel(QPointF(at), window.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, dy), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&window, &wheel);
}

// A pointer move over `at` with no button held, delivered at once, so that
// the picture shows the hover look even if the server's own events lag.
void hover(QQuickWindow& window, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at), window.mapToGlobal(QPointF(at)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &move);
}

// A click at `at`, press then release, delivered at once.
void click(QQuickWindow& window, QPoint at, Qt::MouseButton button) {
  const QPointF global = window.mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at), global, button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(at), global, button, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &release);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QString component;
  QString file;
  QString out;
  int width = 0;
  int height = 0;
  int wait_ms = 700;
  double clock_seconds = -1;
  QList<Step> steps;
  QStringList prints;
  std::optional<QPoint> pointer;
  std::optional<QPoint> wheel_at;
  int wheel_dy = 0;
  QList<QPair<QPoint, Qt::MouseButton>> clicks;

  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= args.size()) return usage();
    const QString& next = args[++i];
    QString name;
    QString value;
    if (a == QLatin1String("--component") && file.isEmpty()) {
      component = next;
    } else if (a == QLatin1String("--file") && component.isEmpty()) {
      file = next;
    } else if (a == QLatin1String("--out")) {
      out = next;
    } else if (a == QLatin1String("--wait")) {
      bool ok = false;
      wait_ms = next.toInt(&ok);
      if (!ok || wait_ms < 0) return usage();
    } else if (a == QLatin1String("--clock")) {
      bool ok = false;
      clock_seconds = next.toDouble(&ok);
      if (!ok || !(clock_seconds >= 0)) return usage();
    } else if (a == QLatin1String("--size")) {
      const QStringList wh = next.split(u'x');
      if (wh.size() != 2) return usage();
      width = wh[0].toInt();
      height = wh[1].toInt();
      if (width <= 0 || height <= 0) return usage();
    } else if (a == QLatin1String("--state")) {
      steps.append({Step::state_file, next, {}});
    } else if (a == QLatin1String("--set") && split_assignment(next, name, value)) {
      steps.append({Step::set, name, value});
    } else if (a == QLatin1String("--prop") && split_assignment(next, name, value)) {
      steps.append({Step::prop, name, value});
    } else if (a == QLatin1String("--pointer")) {
      const QStringList xy = next.split(u',');
      bool x_ok = false;
      bool y_ok = false;
      if (xy.size() != 2) return usage();
      pointer = QPoint(xy[0].toInt(&x_ok), xy[1].toInt(&y_ok));
      if (!x_ok || !y_ok) return usage();
    } else if (a == QLatin1String("--wheel")) {
      const QStringList xyd = next.split(u',');
      bool ok[3] = {false, false, false};
      if (xyd.size() != 3) return usage();
      wheel_at = QPoint(xyd[0].toInt(&ok[0]), xyd[1].toInt(&ok[1]));
      wheel_dy = xyd[2].toInt(&ok[2]);
      if (!ok[0] || !ok[1] || !ok[2]) return usage();
    } else if (a == QLatin1String("--click")) {
      const QStringList parts = next.split(u',');
      bool x_ok = false;
      bool y_ok = false;
      if (parts.size() != 2 && !(parts.size() == 3 && parts[2] == QLatin1String("right"))) return usage();
      const QPoint at(parts[0].toInt(&x_ok), parts[1].toInt(&y_ok));
      if (!x_ok || !y_ok) return usage();
      clicks.append({at, parts.size() == 3 ? Qt::RightButton : Qt::LeftButton});
    } else if (a == QLatin1String("--print")) {
      if (talvor::app_state_member_kind(next).isEmpty()) {
        return fail(QStringLiteral("AppState has no member %1").arg(next));
      }
      prints.append(next);
    } else {
      return usage();
    }
  }
  const bool render = !out.isEmpty() || !component.isEmpty() || !file.isEmpty();
  if (render && out.isEmpty() && prints.isEmpty()) return usage();
  if (!render && prints.isEmpty()) return usage();
  if (component.isEmpty()) component = QStringLiteral("AppWindow");

  QQmlEngine engine;
  talvor::AppState& state = talvor::setup_engine(engine);
  QString error;
  for (const Step& step : steps) {
    const bool ok = step.kind == Step::state_file ? apply_state_file(state, step.name, &error)
                    : step.kind == Step::set ? talvor::app_state_set_text(state, step.name, step.value, &error)
                                             : true;
    if (!ok) return fail(error);
  }
  auto print_all = [&] {
    for (const QString& name : prints) std::printf("%s\n", qPrintable(print_form(state, name)));
    std::fflush(stdout);
  };
  if (!render) {
    for (const Step& step : steps) {
      if (step.kind == Step::prop) return fail(QStringLiteral("--prop needs a component to render"));
    }
    print_all();
    return 0;
  }

  if (clock_seconds >= 0) {
    // The clock is a QML singleton of the module: set it from QML.
    QQmlComponent freeze(&engine);
    freeze.setData(QStringLiteral("import QtQml\nimport Talvor\nQtObject { Component.onCompleted: {"
                                  " AnimationClock.frozen = true; AnimationClock.seconds = %1 } }")
                       .arg(clock_seconds, 0, 'g', 17)
                       .toUtf8(),
                   QUrl());
    std::unique_ptr<QObject> done(freeze.create());
    if (!done) return fail(freeze.errorString().trimmed());
  }

  const QUrl url = file.isEmpty() ? QUrl(QStringLiteral("qrc:/Talvor/%1.qml").arg(component))
                                  : QUrl::fromLocalFile(file);
  QQmlComponent comp(&engine, url);
  std::unique_ptr<QObject> root(comp.create());
  if (!root) return fail(comp.errorString().trimmed());
  for (const Step& step : steps) {
    if (step.kind == Step::prop && !set_root_property(*root, step.name, step.value, &error)) {
      return fail(error);
    }
  }

  std::unique_ptr<QQuickWindow> own_window;
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (!window) {
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) return fail(QStringLiteral("%1 is neither a window nor an item").arg(url.toString()));
    own_window = std::make_unique<QQuickWindow>();
    // What shows through a translucent component is the main window's background.
    QQmlComponent theme(&engine);
    theme.setData("import QtQuick\nimport Talvor\nQtObject { property color c: Theme.windowBackground }", QUrl());
    std::unique_ptr<QObject> colours(theme.create());
    if (colours) own_window->setColor(colours->property("c").value<QColor>());
    item->setParentItem(own_window->contentItem());
    if (width == 0) width = int(item->width());
    if (height == 0) height = int(item->height());
    if (item->width() <= 0 && item->height() <= 0) item->setSize(QSizeF(width, height));
    window = own_window.get();
  }
  if (width > 0 && height > 0) window->resize(width, height);
  window->show();
  if (!out.isEmpty()) place_pointer(*window, pointer);
  if (wheel_at) turn_wheel(*window, *wheel_at, wheel_dy);

  // Clicks come halfway through the wait, so what they open settles too.
  QTimer::singleShot(wait_ms / 2, [&] {
    for (const auto& [at, button] : clicks) click(*window, at, button);
  });
  int rc = 1;
  QTimer::singleShot(wait_ms, [&] {
    rc = 0;
    if (!out.isEmpty()) {
      if (pointer) hover(*window, *pointer);
      const QImage image = window->grabWindow();
      if (image.isNull() || !image.save(out)) {
        std::fprintf(stderr, "talvor-snapshot: could not write %s\n", qPrintable(out));
        rc = 1;
      } else if (prints.isEmpty()) {
        std::printf("%s %dx%d\n", qPrintable(out), image.width(), image.height());
      }
    }
    if (rc == 0) print_all();
    QCoreApplication::quit();
  });
  app.exec();
  own_window.reset();
  return rc;
}
