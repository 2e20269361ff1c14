#include "updater/update_reply.h"

#include <array>
#include <limits>

#include "client/json_read.h"

namespace talvor {

namespace {

using json = nlohmann::json;
using ReadError = std::optional<std::string>;

std::string invalid_type(const json& v, std::string_view expected) {
  return "invalid type: " + connect_json_kind(v) + ", expected " + std::string(expected);
}

ReadError read_value(const json& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get<std::string>();
  return {};
}

ReadError read_value(const json& v, bool& out) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  out = v.get<bool>();
  return {};
}

// Integers only: 118.0 or 1e2 are floating point numbers, not integers.
ReadError read_value(const json& v, std::uint64_t& out) {
  if (v.type() == json::value_t::number_unsigned) {
    out = v.get<std::uint64_t>();
    return {};
  }
  if (v.type() == json::value_t::number_integer) {
    const auto i = v.get<std::int64_t>();
    if (i < 0) return "invalid value: integer `" + std::to_string(i) + "`, expected u64";
    out = static_cast<std::uint64_t>(i);
    return {};
  }
  return invalid_type(v, "u64");
}

ReadError read_value(const json& v, std::int64_t& out) {
  if (v.type() == json::value_t::number_integer) {
    out = v.get<std::int64_t>();
    return {};
  }
  if (v.type() == json::value_t::number_unsigned) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return "invalid value: integer `" + std::to_string(u) + "`, expected i64";
    out = static_cast<std::int64_t>(u);
    return {};
  }
  return invalid_type(v, "i64");
}

ReadError read_value(const json& v, std::vector<ChangelogEntry>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  for (const json& element : v) {
    auto entry = changelog_entry_read(element);
    if (!entry) return entry.error().message();
    out.push_back(std::move(*entry));
  }
  return {};
}

template <class T>
ReadError read_value(const json& v, std::optional<T>& out) {
  T value{};
  if (auto e = read_value(v, value)) return e;
  out = std::move(value);
  return {};
}

enum class Need {
  Required,   // missing fails; null is a wrong value
  Optional,   // missing or null: absent
  Defaulted,  // missing: the record's default; null is a wrong value
};

template <class R>
struct Field {
  std::string_view name;
  Need need;
  ReadError (*read)(const json&, R&);
};

template <class R, std::size_t N>
ApiResult<R> read_record(const json& value, const std::array<Field<R>, N>& fields,
                         std::string_view record) {
  R out;
  const auto read_field = [&](const Field<R>& field, const json& v) -> ReadError {
    if (v.is_null() && field.need == Need::Optional) return {};
    return field.read(v, out);
  };
  if (value.is_object()) {
    std::array<bool, N> seen{};
    for (auto it = value.begin(); it != value.end(); ++it) {
      for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].name != it.key()) continue;
        seen[i] = true;
        if (auto e = read_field(fields[i], *it)) return ApiError::other(*e);
        break;
      }
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (!seen[i] && fields[i].need == Need::Required)
        return ApiError::other("missing field `" + std::string(fields[i].name) + "`");
    }
    return out;
  }
  if (value.is_array()) {
    // Every field has its element, the optional ones too (null for absent).
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i == N)
        return ApiError::other("invalid length " + std::to_string(value.size()) +
                               ", expected fewer elements in array");
      if (auto e = read_field(fields[i], value[i])) return ApiError::other(*e);
    }
    if (value.size() < N) {
      return ApiError::other("invalid length " + std::to_string(value.size()) +
                             ", expected struct " + std::string(record) + " with " +
                             std::to_string(N) + " elements");
    }
    return out;
  }
  return ApiError::other(invalid_type(value, "struct " + std::string(record)));
}

// Each field reads into its member; a captureless lambda per row.
#define TALVOR_FIELD(R, member, need)                                                \
  Field<R> {                                                                         \
#member, Need::need, [](const json& v, R& r) { return read_value(v, r.member); } \
  }

const std::array<Field<Update>, 16> kUpdateFields = {{
    TALVOR_FIELD(Update, version, Required),
    TALVOR_FIELD(Update, name, Optional),
    TALVOR_FIELD(Update, build_number, Required),
    TALVOR_FIELD(Update, channel, Required),
    TALVOR_FIELD(Update, required, Required),
    TALVOR_FIELD(Update, minimum_version, Optional),
    TALVOR_FIELD(Update, min_os, Optional),
    TALVOR_FIELD(Update, published_at, Required),
    TALVOR_FIELD(Update, notes, Optional),
    TALVOR_FIELD(Update, changelog, Required),
    TALVOR_FIELD(Update, role, Defaulted),
    TALVOR_FIELD(Update, kind, Required),
    TALVOR_FIELD(Update, size, Optional),
    TALVOR_FIELD(Update, sha256, Optional),
    TALVOR_FIELD(Update, signature, Optional),
    TALVOR_FIELD(Update, download_url, Required),
}};

const std::array<Field<ChangelogEntry>, 3> kChangelogFields = {{
    TALVOR_FIELD(ChangelogEntry, version, Required),
    TALVOR_FIELD(ChangelogEntry, name, Optional),
    TALVOR_FIELD(ChangelogEntry, notes, Required),
}};

#undef TALVOR_FIELD

}  // namespace

ApiResult<Update> update_read(const json& value) {
  return read_record(value, kUpdateFields, "Update");
}

ApiResult<ChangelogEntry> changelog_entry_read(const json& value) {
  return read_record(value, kChangelogFields, "ChangelogEntry");
}

ApiResult<UpdateReply> update_reply_read(std::string_view body) {
  auto parsed = connect_json_read(body, {"update_available"});
  if (!parsed) return parsed.error();
  json& value = *parsed;
  if (!value.is_object()) return ApiError::other(invalid_type(value, "struct UpdateReply"));
  UpdateReply reply;
  const auto flag = value.find("update_available");
  if (flag == value.end()) return ApiError::other("missing field `update_available`");
  if (auto e = read_value(*flag, reply.update_available)) return ApiError::other(*e);
  value.erase(flag);
  reply.update = std::move(value);
  return reply;
}

}  // namespace talvor
