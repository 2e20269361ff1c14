#pragma once
// A stand-in for the application shell in UI tests: installs handlers on
// AppState's callbacks that record every call, and sets members by name.
// QML tests reach it as the context property `shell`.
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace talvor {

class AppState;

class RecordingShell : public QObject {
  Q_OBJECT
  // One entry per handled call, oldest first:
  // {callback: name, args: [arguments...], handler: tag}.
  Q_PROPERTY(QVariantList calls READ calls NOTIFY callsChanged)

 public:
  RecordingShell(AppState& state, QObject* parent);

  QVariantList calls() const { return calls_; }

  // Every callback: {name, arguments: ["int" | "bool" | "string", ...]}.
  Q_INVOKABLE QVariantList callbacks() const;
  // Installs a recording handler tagged `tag` on one callback (false when
  // there is no such callback) or on all of them.
  Q_INVOKABLE bool record(const QString& callback, const QString& tag);
  Q_INVOKABLE void record_all(const QString& tag);
  // Removes every handler.
  Q_INVOKABLE void remove_all();
  // Forgets the recorded calls.
  Q_INVOKABLE void clear();
  // No handlers, no calls, every AppState member at its value at creation.
  Q_INVOKABLE void reset();
  // Writes an AppState member from a plain value (see app_state_set_json);
  // an error fails the test through a warning.
  Q_INVOKABLE bool set(const QString& name, const QJSValue& value);
  // A path for a file named `name` in a folder removed with the shell.
  Q_INVOKABLE QString temp_path(const QString& name) const { return folder_.filePath(name); }

 signals:
  void callsChanged();

 private:
  bool install(const QString& callback, const QString* tag);
  void add(const char* callback, QVariantList args, const QString& tag);

  AppState& state_;
  QVariantList calls_;
  QTemporaryDir folder_;
};

}  // namespace talvor
