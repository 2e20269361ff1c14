#pragma once
// The calls a RecordingShell recorded, as texts for C++ tests:
// name("text", true, 1), with control characters written \xNN.
#include <QVariant>

#include <string>
#include <vector>

#include "recording_shell.h"

namespace talvor::test {

inline std::string call_argument_text(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? "true" : "false";
  if (value.typeId() == QMetaType::Int) return std::to_string(value.toInt());
  std::string out = "\"";
  for (unsigned char c : value.toString().toStdString()) {
    if (c < 0x20 || c == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

inline std::vector<std::string> call_texts(const RecordingShell& shell) {
  std::vector<std::string> out;
  for (const QVariant& entry : shell.calls()) {
    const QVariantMap call = entry.toMap();
    std::string text = call.value(QStringLiteral("callback")).toString().toStdString() + "(";
    const QVariantList args = call.value(QStringLiteral("args")).toList();
    for (qsizetype i = 0; i < args.size(); ++i) {
      if (i > 0) text += ", ";
      text += call_argument_text(args[i]);
    }
    out.push_back(text + ")");
  }
  return out;
}

}  // namespace talvor::test
