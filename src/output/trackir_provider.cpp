#include "output/trackir_provider.h"

#include <system_error>

namespace talvor {
namespace {

// On Linux "/" is the only separator; "\" is an ordinary character of a
// file name and is left as it is.
void strip_trailing_separators(std::string& text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Valid UTF-8 is kept; every byte that does not start a valid sequence
// becomes U+FFFD.
std::string utf8_lossy(const std::string& in) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      length = 1;
      code = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    }
    bool valid = length != 0 && i + length <= in.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(in[i + k]);
      valid = continuation(next);
      code = (code << 6) | (next & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if (valid && ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                  (length == 4 && (code < 0x10000 || code > 0x10FFFF)))) {
      valid = false;
    }
    if (valid) {
      out.append(in, i, length);
      i += length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

bool equal_ascii_fold(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

RegistryKeyPair registry_key_pair_new(std::string npclient_location, std::string saved_previous) {
  return RegistryKeyPair{std::move(npclient_location), std::move(saved_previous)};
}

RegistryKeyPair trackir_registry_keys() {
  return registry_key_pair_new(kNpclientLocationKey, kTrackirSavedProviderKey);
}

std::optional<std::string> registry_read_text(RegistryStore& store, const std::string& key,
                                              const std::string& name) {
  auto value = store.read_value(key, name);
  if (!value || value->type != RegistryType::Text) return std::nullopt;
  std::string text = std::move(value->data);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::optional<std::uint32_t> registry_read_u32(RegistryStore& store, const std::string& key,
                                               const std::string& name) {
  auto value = store.read_value(key, name);
  if (!value || value->type != RegistryType::U32 || value->data.size() != 4) return std::nullopt;
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(value->data[i]);
  return n;
}

std::string path_normalize_for_compare(const std::filesystem::path& folder) {
  std::string text = utf8_lossy(folder.native());
  strip_trailing_separators(text);
  return text + "/";
}

std::optional<std::string> npclient_path_read(RegistryStore& store, const RegistryKeyPair& keys) {
  if (!store.open_key(keys.npclient_location)) return std::nullopt;
  return registry_read_text(store, keys.npclient_location, kNpclientPathValue);
}

bool npclient_path_matches(RegistryStore& store, const RegistryKeyPair& keys,
                           const std::filesystem::path& folder) {
  auto path = npclient_path_read(store, keys);
  if (!path) return false;
  std::string ours = path_normalize_for_compare(folder);
  strip_trailing_separators(*path);
  strip_trailing_separators(ours);
  return equal_ascii_fold(*path, ours);
}

Result<void> redirect_npclient_location(RegistryStore& store, const RegistryKeyPair& keys,
                                        const std::filesystem::path& folder) {
  if (npclient_path_matches(store, keys, folder)) return {};
  const std::optional<std::string> previous = npclient_path_read(store, keys);

  if (auto created = store.create_key(keys.saved_previous); !created) return created;
  // Saved once: a later registration keeps the provider found the first time.
  if (!registry_read_u32(store, keys.saved_previous, kHadPreviousValue)) {
    // "HadPrevious" is the commit mark and is written last: should the
    // previous path fail to be saved, the next registration saves it afresh
    // instead of trusting a mark with nothing behind it.
    if (auto written = store.write_value(keys.saved_previous, kPreviousPathValue,
                                         RegistryValue::text(previous.value_or("")));
        !written) {
      return written;
    }
    if (auto written = store.write_value(keys.saved_previous, kHadPreviousValue,
                                         RegistryValue::u32(previous ? 1 : 0));
        !written) {
      return written;
    }
  }

  if (auto created = store.create_key(keys.npclient_location); !created) return created;
  return store.write_value(keys.npclient_location, kNpclientPathValue,
                           RegistryValue::text(path_normalize_for_compare(folder)));
}

Result<void> restore_npclient_location(RegistryStore& store, const RegistryKeyPair& keys) {
  if (!store.open_key(keys.saved_previous)) return {};
  const auto had_previous = registry_read_u32(store, keys.saved_previous, kHadPreviousValue);
  if (!had_previous) return {};
  const std::string saved =
      registry_read_text(store, keys.saved_previous, kPreviousPathValue).value_or("");

  if (store.open_key(keys.npclient_location)) {
    if (*had_previous == 1) {
      if (auto written = store.write_value(keys.npclient_location, kNpclientPathValue,
                                           RegistryValue::text(saved));
          !written) {
        return written;
      }
    } else {
      (void)store.delete_value(keys.npclient_location, kNpclientPathValue);
    }
  }
  (void)store.delete_tree(keys.saved_previous);
  return {};
}

bool trackir_provider_is_registered(RegistryStore& store, const std::filesystem::path& folder) {
  return npclient_path_matches(store, trackir_registry_keys(), folder);
}

Result<void> trackir_provider_register(RegistryStore& store, const std::filesystem::path& folder) {
  // An unknown program folder has no library beside it; never register "/".
  std::error_code ec;
  const auto status = folder.empty()
                          ? std::filesystem::file_status(std::filesystem::file_type::not_found)
                          : std::filesystem::symlink_status(folder / kNpclientLibraryName, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found ||
      status.type() == std::filesystem::file_type::none) {
    return make_error("NPClient64.dll was not found next to the app.");
  }
  if (auto redirected = redirect_npclient_location(store, trackir_registry_keys(), folder);
      !redirected) {
    return make_error("Could not register: " + redirected.error());
  }
  return {};
}

Result<void> trackir_provider_restore(RegistryStore& store) {
  if (auto restored = restore_npclient_location(store, trackir_registry_keys()); !restored) {
    return make_error("Could not restore: " + restored.error());
  }
  return {};
}

}  // namespace talvor
