#pragma once
// The set-up shell for Qt Quick Test files: a temporary configuration folder,
// a fake X-Plane the shell links to, and the shell's own window and AppState
// for the test to click on and read.
#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QVariantList>

#include <memory>

namespace talvor::test {

class FakeXPlane;
class ShellRig;

class ShellQuickRig : public QObject {
  Q_OBJECT
  // Null until start().
  Q_PROPERTY(QObject* state READ state NOTIFY startedChanged)
  Q_PROPERTY(QQuickWindow* window READ window NOTIFY startedChanged)

 public:
  explicit ShellQuickRig(QObject* parent);
  ~ShellQuickRig() override;

  QObject* state() const;
  QQuickWindow* window() const;

  // Writes settings.json (the fake's ports; `mappings` as [{command, button}]),
  // then sets the shell up (once per test file). False, with a warning, when
  // that fails.
  Q_INVOKABLE bool start(const QVariantList& mappings);
  // Ends the shell: its window, workers and saver. Not for scripts: the test
  // engine may still hold wrappers of the shell's objects until it goes.
  void stop();
  // Element `button` of the simulator's joystick button array.
  Q_INVOKABLE void set_button(int button, int value);
  // settings.json's controller mappings as [{command, button}]; null while
  // the file cannot be read.
  Q_INVOKABLE QVariant saved_mappings() const;

 signals:
  void startedChanged();

 private:
  std::unique_ptr<FakeXPlane> simulator_;
  std::unique_ptr<ShellRig> rig_;
};

}  // namespace talvor::test
