// The update check's reply and the records read from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "updater/update_reply.h"

namespace {

using json = nlohmann::json;

template <class T>
json or_null(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

// An update written back in the object form.
json written(const talvor::Update& u) {
  json changelog = json::array();
  for (const auto& e : u.changelog)
    changelog.push_back({{"version", e.version}, {"name", or_null(e.name)}, {"notes", e.notes}});
  return {{"version", u.version},
          {"name", or_null(u.name)},
          {"build_number", u.build_number},
          {"channel", u.channel},
          {"required", u.required},
          {"minimum_version", or_null(u.minimum_version)},
          {"min_os", or_null(u.min_os)},
          {"published_at", u.published_at},
          {"notes", or_null(u.notes)},
          {"changelog", changelog},
          {"role", u.role},
          {"kind", u.kind},
          {"size", or_null(u.size)},
          {"sha256", or_null(u.sha256)},
          {"signature", or_null(u.signature)},
          {"download_url", u.download_url}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto reply = talvor::update_reply_read(body);
  if (!reply.ok()) {
    if (!reply.error().is<talvor::ApiError::Other>() || reply.error().message().empty())
      std::abort();
    return 0;
  }
  if (!reply->update || !reply->update->is_object() || reply->update->contains("update_available"))
    std::abort();
  const auto update = talvor::update_read(*reply->update);
  if (!update.ok()) {
    if (update.error().message().empty()) std::abort();
    return 0;
  }
  // What was read reads back the same from its own record.
  const auto again = talvor::update_read(written(*update));
  if (!again.ok() || !(*again == *update)) std::abort();
  return 0;
}
