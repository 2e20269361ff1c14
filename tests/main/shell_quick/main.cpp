#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "shell_quick_rig.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

// Each test file gets the context property `rig`, a shell it starts itself.
class Setup : public QObject {
  Q_OBJECT
 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->rootContext()->setContextProperty(QStringLiteral("rig"), new talvor::test::ShellQuickRig(engine));
  }
};

QUICK_TEST_MAIN_WITH_SETUP(talvor_shell_quick, Setup)

#include "main.moc"
