#include "recording_shell.h"

#include <QJsonValue>
#include <QtDebug>

#include "ui/app_state.h"
#include "ui/app_state_values.h"

namespace talvor {
namespace {

QString arg_kind(const char* type) {
  const QString t = QString::fromLatin1(type);
  return t == QLatin1String("QString") ? QStringLiteral("string") : t;
}

}  // namespace

RecordingShell::RecordingShell(AppState& state, QObject* parent)
    : QObject(parent), state_(state) {}

QVariantList RecordingShell::callbacks() const {
  QVariantList out;
  auto entry = [&](const char* name, QStringList args) {
    out.append(QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)},
                           {QStringLiteral("arguments"), args}});
  };
#define TALVOR_C0(name) entry(#name, {});
#define TALVOR_C1(name, t1, a1) entry(#name, {arg_kind(#t1)});
#define TALVOR_C5(name, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5) \
  entry(#name, {arg_kind(#t1), arg_kind(#t2), arg_kind(#t3), arg_kind(#t4), arg_kind(#t5)});
  TALVOR_APP_STATE_CALLBACKS(TALVOR_C0, TALVOR_C1, TALVOR_C5)
#undef TALVOR_C0
#undef TALVOR_C1
#undef TALVOR_C5
  return out;
}

// tag null: remove the handler.
bool RecordingShell::install(const QString& callback, const QString* tag) {
  const QString t = tag ? *tag : QString();
#define TALVOR_C0(name)                                                            \
  if (callback == QLatin1String(#name)) {                                          \
    if (tag) {                                                                     \
      state_.set_##name##_handler([this, t] { add(#name, {}, t); });               \
    } else {                                                                       \
      state_.set_##name##_handler(nullptr);                                        \
    }                                                                              \
    return true;                                                                   \
  }
#define TALVOR_C1(name, t1, a1)                                                    \
  if (callback == QLatin1String(#name)) {                                          \
    if (tag) {                                                                     \
      state_.set_##name##_handler([this, t](t1 a1) { add(#name, {a1}, t); });      \
    } else {                                                                       \
      state_.set_##name##_handler(nullptr);                                        \
    }                                                                              \
    return true;                                                                   \
  }
#define TALVOR_C5(name, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5)                    \
  if (callback == QLatin1String(#name)) {                                          \
    if (tag) {                                                                     \
      state_.set_##name##_handler([this, t](t1 a1, t2 a2, t3 a3, t4 a4, t5 a5) {   \
        add(#name, {a1, a2, a3, a4, a5}, t);                                       \
      });                                                                          \
    } else {                                                                       \
      state_.set_##name##_handler(nullptr);                                        \
    }                                                                              \
    return true;                                                                   \
  }
  TALVOR_APP_STATE_CALLBACKS(TALVOR_C0, TALVOR_C1, TALVOR_C5)
#undef TALVOR_C0
#undef TALVOR_C1
#undef TALVOR_C5
  return false;
}

bool RecordingShell::record(const QString& callback, const QString& tag) {
  return install(callback, &tag);
}

void RecordingShell::record_all(const QString& tag) {
  for (const QVariant& c : callbacks()) install(c.toMap().value(QStringLiteral("name")).toString(), &tag);
}

void RecordingShell::remove_all() {
  for (const QVariant& c : callbacks()) install(c.toMap().value(QStringLiteral("name")).toString(), nullptr);
}

void RecordingShell::clear() {
  calls_.clear();
  emit callsChanged();
}

void RecordingShell::reset() {
  remove_all();
  state_.reset_to_initial();
  clear();
}

bool RecordingShell::set(const QString& name, const QJSValue& value) {
  QString error;
  if (!app_state_set_json(state_, name, QJsonValue::fromVariant(value.toVariant()), &error)) {
    qWarning("shell.set: %s", qPrintable(error));
    return false;
  }
  return true;
}

void RecordingShell::add(const char* callback, QVariantList args, const QString& tag) {
  calls_.append(QVariantMap{{QStringLiteral("callback"), QString::fromLatin1(callback)},
                            {QStringLiteral("args"), args},
                            {QStringLiteral("handler"), tag}});
  emit callsChanged();
}

}  // namespace talvor
