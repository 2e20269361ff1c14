#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "recording_shell.h"
#include "ui/engine_setup.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

// Each test file gets an engine of its own, with a fresh AppState and a
// recording shell that its functions share.
class Setup : public QObject {
  Q_OBJECT
 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    talvor::AppState& state = talvor::setup_engine(*engine);
    engine->rootContext()->setContextProperty(QStringLiteral("shell"),
                                              new talvor::RecordingShell(state, engine));
    // The real face photo, for thumbnails.
    engine->rootContext()->setContextProperty(QStringLiteral("face_fixture"),
                                              QStringLiteral(TALVOR_FACE_FIXTURE));
  }
};

QUICK_TEST_MAIN_WITH_SETUP(talvor_ui, Setup)

#include "main.moc"
