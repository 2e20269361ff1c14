#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "ui/engine_setup.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName("Talvor");
  QQmlApplicationEngine engine;
  talvor::setup_engine(engine);
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  engine.load(QUrl(QStringLiteral("qrc:/Talvor/AppWindow.qml")));
  return app.exec();
}
