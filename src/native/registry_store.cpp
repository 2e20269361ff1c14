#include "native/registry_store.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "native/os_error.h"

namespace talvor {
namespace {

Error not_found() { return make_error(os_error_text(ENOENT)); }

// The operations on a table of keys, shared by both stores.
Result<void> keys_open(const RegistryKeys& keys, const std::string& key) {
  if (keys.count(key) == 0) return not_found();
  return {};
}

void keys_create(RegistryKeys& keys, const std::string& key) {
  // Parents exist whenever a child does, as in a registry.
  for (std::size_t at = key.find('\\'); at != std::string::npos; at = key.find('\\', at + 1)) {
    keys[key.substr(0, at)];
  }
  keys[key];
}

Result<RegistryValue> keys_read(const RegistryKeys& keys, const std::string& key,
                                const std::string& name) {
  const auto k = keys.find(key);
  if (k == keys.end()) return not_found();
  const auto v = k->second.find(name);
  if (v == k->second.end()) return not_found();
  return v->second;
}

Result<void> keys_write(RegistryKeys& keys, const std::string& key, const std::string& name,
                        const RegistryValue& value) {
  const auto k = keys.find(key);
  if (k == keys.end()) return not_found();
  k->second[name] = value;
  return {};
}

Result<void> keys_delete_value(RegistryKeys& keys, const std::string& key,
                               const std::string& name) {
  const auto k = keys.find(key);
  if (k == keys.end() || k->second.erase(name) == 0) return not_found();
  return {};
}

Result<void> keys_delete_tree(RegistryKeys& keys, const std::string& key) {
  if (keys.erase(key) == 0) return not_found();
  const std::string prefix = key + "\\";
  for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.starts_with(prefix);) {
    it = keys.erase(it);
  }
  return {};
}

}  // namespace

RegistryValue RegistryValue::text(std::string value) {
  return RegistryValue{RegistryType::Text, std::move(value)};
}

RegistryValue RegistryValue::u32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return RegistryValue{RegistryType::U32, std::move(bytes)};
}

// ---- in-memory double ----

bool InMemoryRegistryStore::fails(Op op, const std::string& key, const std::string& name) const {
  for (const auto& f : failures_) {
    if (f.op == op && f.key == key && (f.name.empty() || f.name == name)) return true;
  }
  return false;
}

void InMemoryRegistryStore::fail(Op op, std::string key, std::string name) {
  failures_.push_back(Failure{op, std::move(key), std::move(name)});
}

void InMemoryRegistryStore::put(const std::string& key, const std::string& name,
                                RegistryValue value) {
  keys_create(keys_, key);
  keys_[key][name] = std::move(value);
}

Result<void> InMemoryRegistryStore::open_key(const std::string& key) {
  if (fails(Op::Open, key, {})) return make_error(os_error_text(EACCES));
  return keys_open(keys_, key);
}

Result<void> InMemoryRegistryStore::create_key(const std::string& key) {
  if (fails(Op::Create, key, {})) return make_error(os_error_text(EACCES));
  keys_create(keys_, key);
  return {};
}

Result<RegistryValue> InMemoryRegistryStore::read_value(const std::string& key,
                                                        const std::string& name) {
  if (fails(Op::Read, key, name)) return make_error(os_error_text(EACCES));
  return keys_read(keys_, key, name);
}

Result<void> InMemoryRegistryStore::write_value(const std::string& key, const std::string& name,
                                                const RegistryValue& value) {
  if (fails(Op::Write, key, name)) return make_error(os_error_text(EACCES));
  return keys_write(keys_, key, name, value);
}

Result<void> InMemoryRegistryStore::delete_value(const std::string& key,
                                                 const std::string& name) {
  if (fails(Op::DeleteValue, key, name)) return make_error(os_error_text(EACCES));
  return keys_delete_value(keys_, key, name);
}

Result<void> InMemoryRegistryStore::delete_tree(const std::string& key) {
  if (fails(Op::DeleteTree, key, {})) return make_error(os_error_text(EACCES));
  return keys_delete_tree(keys_, key);
}

// ---- file-backed store ----
//
// registry.json: { "<key>": { "<value name>": { "type": "text", "data": "..." } } }
// Text data is a JSON string, a four-byte u32 a number; anything else is
// kept as hexadecimal bytes with "hex" in place of "data".

namespace {

using nlohmann::json;

const char* type_name(RegistryType type) {
  switch (type) {
    case RegistryType::Text: return "text";
    case RegistryType::U32: return "u32";
    case RegistryType::Other: break;
  }
  return "other";
}

std::string to_hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

bool from_hex(const std::string& hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    for (std::size_t j = i; j < i + 2; ++j) {
      const char c = hex[j];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
      else return false;
    }
    out += static_cast<char>(value);
  }
  return true;
}

// JSON text holds only UTF-8; other bytes go as hexadecimal so none is lost.
bool utf8_text(const std::string& bytes) {
  try {
    (void)json(bytes).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

json value_to_json(const RegistryValue& value) {
  json out = {{"type", type_name(value.type)}};
  if (value.type == RegistryType::Text && utf8_text(value.data)) {
    out["data"] = value.data;
  } else if (value.type == RegistryType::U32 && value.data.size() == 4) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(value.data[i]);
    out["data"] = n;
  } else {
    out["hex"] = to_hex(value.data);
  }
  return out;
}

bool value_from_json(const json& in, RegistryValue& value) {
  if (!in.is_object() || !in.contains("type") || !in["type"].is_string()) return false;
  const std::string type = in["type"];
  if (type == "text") value.type = RegistryType::Text;
  else if (type == "u32") value.type = RegistryType::U32;
  else if (type == "other") value.type = RegistryType::Other;
  else return false;
  if (in.contains("hex")) {
    return in["hex"].is_string() && from_hex(in["hex"].get<std::string>(), value.data);
  }
  if (!in.contains("data")) return false;
  const json& data = in["data"];
  if (value.type == RegistryType::Text && data.is_string()) {
    value.data = data.get<std::string>();
    return true;
  }
  if (value.type == RegistryType::U32 && data.is_number_unsigned() &&
      data.get<std::uint64_t>() <= 0xFFFFFFFFu) {
    value = RegistryValue::u32(static_cast<std::uint32_t>(data.get<std::uint64_t>()));
    return true;
  }
  return false;
}

Error unreadable(const std::filesystem::path& file, const std::string& why) {
  return make_error("the store " + file.string() + " cannot be read: " + why);
}

}  // namespace

FileRegistryStore::FileRegistryStore(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / "registry.json") {}

Result<RegistryKeys> FileRegistryStore::load() const {
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec) && !ec) return RegistryKeys{};
    return unreadable(file_, os_error_text(ec ? ec.value() : EACCES));
  }
  std::stringstream text;
  text << in.rdbuf();
  const json root = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return unreadable(file_, "not a JSON object");
  RegistryKeys keys;
  for (const auto& [key, values] : root.items()) {
    if (!values.is_object()) return unreadable(file_, "key \"" + key + "\" is not an object");
    auto& out = keys[key];
    for (const auto& [name, value] : values.items()) {
      if (!value_from_json(value, out[name])) {
        return unreadable(file_, "value \"" + name + "\" of \"" + key + "\" is malformed");
      }
    }
  }
  return keys;
}

Result<void> FileRegistryStore::save(const RegistryKeys& keys) const {
  json root = json::object();
  for (const auto& [key, values] : keys) {
    json& out = root[key] = json::object();
    for (const auto& [name, value] : values) out[name] = value_to_json(value);
  }
  // Names come from outside and may hold bytes that are not UTF-8.
  const std::string text = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return make_error(os_error_text(ec.value()));
  const std::filesystem::path temp = file_.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return make_error(os_error_text(errno ? errno : EIO));
    out << text;
    out.flush();
    if (!out) {
      const int code = errno ? errno : EIO;
      out.close();
      std::filesystem::remove(temp, ec);
      return make_error(os_error_text(code));
    }
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return make_error(os_error_text(ec.value()));
  }
  return {};
}

Result<void> FileRegistryStore::open_key(const std::string& key) {
  auto keys = load();
  if (!keys) return make_error(keys.error());
  return keys_open(*keys, key);
}

Result<void> FileRegistryStore::create_key(const std::string& key) {
  auto keys = load();
  if (!keys) return make_error(keys.error());
  if (keys->count(key) != 0) return {};
  keys_create(*keys, key);
  return save(*keys);
}

Result<RegistryValue> FileRegistryStore::read_value(const std::string& key,
                                                    const std::string& name) {
  auto keys = load();
  if (!keys) return make_error(keys.error());
  return keys_read(*keys, key, name);
}

Result<void> FileRegistryStore::write_value(const std::string& key, const std::string& name,
                                            const RegistryValue& value) {
  auto keys = load();
  if (!keys) return make_error(keys.error());
  if (auto written = keys_write(*keys, key, name, value); !written) return written;
  return save(*keys);
}

Result<void> FileRegistryStore::delete_value(const std::string& key, const std::string& name) {
  auto keys = load();
  if (!keys) return make_error(keys.error());
  if (auto deleted = keys_delete_value(*keys, key, name); !deleted) return deleted;
  return save(*keys);
}

Result<void> FileRegistryStore::delete_tree(const std::string& key) {
  auto keys = load();
  if (!keys) return make_error(keys.error());
  if (auto deleted = keys_delete_tree(*keys, key); !deleted) return deleted;
  return save(*keys);
}

}  // namespace talvor
