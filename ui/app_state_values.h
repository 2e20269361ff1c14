#pragma once
// AppState's members by name, as JSON values: for talvor-snapshot and tests,
// which take values as text. Every conversion is checked; nothing is guessed.
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace talvor {

class AppState;

// The names of every property and list, in table order.
QStringList app_state_member_names();
// "bool", "int", "float" or "string" for a property; "list" for a list
// model; empty for a name AppState does not have.
QString app_state_member_kind(const QString& name);

// Writes one member from JSON: a property from a value of its own type (an
// int from a whole number in range, a float from any number); a list from an
// array of strings (texts; for pictures an image file's path, "" for an
// empty entry) or of objects with the row record's fields (a missing field
// takes its default, an unknown one fails). On failure nothing changes and
// `error` says why.
bool app_state_set_json(AppState& state, const QString& name, const QJsonValue& value,
                        QString* error);

// Writes one member from text, typed by the member: a string property takes
// the text as it stands, a bool "true" or "false", numbers their decimal
// form, a list its JSON text.
bool app_state_set_text(AppState& state, const QString& name, const QString& text,
                        QString* error);

// The member as JSON: floats widened to double (exact), lists as arrays of
// what the model's get() gives (pictures as their image sources). Undefined
// for an unknown name.
QJsonValue app_state_get_json(const AppState& state, const QString& name);

}  // namespace talvor
