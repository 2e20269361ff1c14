#include "ui/app_state_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cfloat>
#include <climits>
#include <cmath>

#include "ui/app_state.h"

namespace talvor {
namespace {

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

template <class T>
concept RowRecord = requires(T& r) { visit_fields(r, [](const char*, auto&) {}); };

bool from_json(const QJsonValue& v, bool& out, QString* error) {
  if (!v.isBool()) return fail(error, QStringLiteral("expected true or false"));
  out = v.toBool();
  return true;
}

bool from_json(const QJsonValue& v, int& out, QString* error) {
  const double d = v.toDouble();
  if (!v.isDouble() || !(d >= INT_MIN && d <= INT_MAX) || d != std::trunc(d)) {
    return fail(error, QStringLiteral("expected a whole number"));
  }
  out = int(d);
  return true;
}

bool from_json(const QJsonValue& v, float& out, QString* error) {
  const double d = v.toDouble();
  if (!v.isDouble() || !std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) {
    return fail(error, QStringLiteral("expected a number"));
  }
  out = float(d);
  return true;
}

bool from_json(const QJsonValue& v, QString& out, QString* error) {
  if (!v.isString()) return fail(error, QStringLiteral("expected a string"));
  out = v.toString();
  return true;
}

// A picture is named by its file; "" is an empty entry.
bool from_json(const QJsonValue& v, QImage& out, QString* error) {
  if (!v.isString()) return fail(error, QStringLiteral("expected an image file name"));
  const QString path = v.toString();
  if (path.isEmpty()) {
    out = QImage();
    return true;
  }
  QImage image(path);
  if (image.isNull()) return fail(error, QStringLiteral("cannot read the image %1").arg(path));
  out = std::move(image);
  return true;
}

template <RowRecord Row>
bool from_json(const QJsonValue& v, Row& out, QString* error) {
  if (!v.isObject()) return fail(error, QStringLiteral("expected an object"));
  const QJsonObject object = v.toObject();
  Row row{};
  QStringList known;
  bool ok = true;
  visit_fields(row, [&](const char* name, auto& field) {
    const QString key = QString::fromLatin1(name);
    known.append(key);
    const auto it = object.constFind(key);
    if (!ok || it == object.constEnd()) return;
    QString why;
    if (!from_json(*it, field, &why)) ok = fail(error, QStringLiteral("%1: %2").arg(key, why));
  });
  if (!ok) return false;
  for (const QString& key : object.keys()) {
    if (!known.contains(key)) return fail(error, QStringLiteral("no field %1").arg(key));
  }
  out = std::move(row);
  return true;
}

template <class Row>
bool from_json(const QJsonValue& v, QList<Row>& out, QString* error) {
  if (!v.isArray()) return fail(error, QStringLiteral("expected a list"));
  QList<Row> rows;
  const QJsonArray array = v.toArray();
  for (qsizetype i = 0; i < array.size(); ++i) {
    Row row{};
    QString why;
    if (!from_json(array[i], row, &why)) {
      return fail(error, QStringLiteral("row %1: %2").arg(i).arg(why));
    }
    rows.append(std::move(row));
  }
  out = std::move(rows);
  return true;
}

QJsonValue to_json(bool v) { return v; }
QJsonValue to_json(int v) { return v; }
QJsonValue to_json(float v) { return double(v); }
QJsonValue to_json(const QString& v) { return v; }

template <class T>
constexpr const char* kind_of() {
  if constexpr (std::is_same_v<T, bool>) return "bool";
  if constexpr (std::is_same_v<T, int>) return "int";
  if constexpr (std::is_same_v<T, float>) return "float";
  if constexpr (std::is_same_v<T, QString>) return "string";
}

}  // namespace

QStringList app_state_member_names() {
  QStringList names;
#define TALVOR_NAME(type, name, initial) names.append(QStringLiteral(#name));
  TALVOR_APP_STATE_PROPERTIES(TALVOR_NAME)
  TALVOR_APP_STATE_LISTS(TALVOR_NAME)
#undef TALVOR_NAME
  return names;
}

QString app_state_member_kind(const QString& name) {
#define TALVOR_KIND(type, member, initial) \
  if (name == QLatin1String(#member)) return QString::fromLatin1(kind_of<type>());
#define TALVOR_LIST_KIND(row, member, initial) \
  if (name == QLatin1String(#member)) return QStringLiteral("list");
  TALVOR_APP_STATE_PROPERTIES(TALVOR_KIND)
  TALVOR_APP_STATE_LISTS(TALVOR_LIST_KIND)
#undef TALVOR_KIND
#undef TALVOR_LIST_KIND
  return {};
}

bool app_state_set_json(AppState& state, const QString& name, const QJsonValue& value,
                        QString* error) {
#define TALVOR_SET(type, member, initial)                          \
  if (name == QLatin1String(#member)) {                            \
    type v{};                                                      \
    if (!from_json(value, v, error)) return false;                 \
    state.set_##member(std::move(v));                              \
    return true;                                                   \
  }
#define TALVOR_SET_LIST(row, member, initial) TALVOR_SET(QList<row>, member, initial)
  TALVOR_APP_STATE_PROPERTIES(TALVOR_SET)
  TALVOR_APP_STATE_LISTS(TALVOR_SET_LIST)
#undef TALVOR_SET
#undef TALVOR_SET_LIST
  return fail(error, QStringLiteral("AppState has no member %1").arg(name));
}

bool app_state_set_text(AppState& state, const QString& name, const QString& text,
                        QString* error) {
  const QString kind = app_state_member_kind(name);
  QJsonValue value;
  bool ok = true;
  if (kind == QLatin1String("string")) {
    value = text;
  } else if (kind == QLatin1String("bool")) {
    ok = text == QLatin1String("true") || text == QLatin1String("false");
    value = text == QLatin1String("true");
  } else if (kind == QLatin1String("int")) {
    value = text.toInt(&ok);
  } else if (kind == QLatin1String("float")) {
    value = text.toDouble(&ok);
  } else if (kind == QLatin1String("list")) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isArray()) {
      return fail(error, QStringLiteral("%1: expected a JSON list").arg(name));
    }
    value = doc.array();
  } else {
    return fail(error, QStringLiteral("AppState has no member %1").arg(name));
  }
  if (!ok) {
    const QString wanted = kind == QLatin1String("bool") ? QStringLiteral("true or false")
                           : kind == QLatin1String("int") ? QStringLiteral("a whole number")
                                                          : QStringLiteral("a number");
    return fail(error, QStringLiteral("%1: expected %2, not \"%3\"").arg(name, wanted, text));
  }
  QString why;
  if (!app_state_set_json(state, name, value, &why)) {
    return fail(error, QStringLiteral("%1: %2").arg(name, why));
  }
  return true;
}

QJsonValue app_state_get_json(const AppState& state, const QString& name) {
#define TALVOR_GET(type, member, initial) \
  if (name == QLatin1String(#member)) return to_json(state.member());
#define TALVOR_GET_LIST(row, member, initial) \
  if (name == QLatin1String(#member))         \
    return QJsonArray::fromVariantList(state.member##_model()->to_variant_list());
  TALVOR_APP_STATE_PROPERTIES(TALVOR_GET)
  TALVOR_APP_STATE_LISTS(TALVOR_GET_LIST)
#undef TALVOR_GET
#undef TALVOR_GET_LIST
  return QJsonValue(QJsonValue::Undefined);
}

}  // namespace talvor
