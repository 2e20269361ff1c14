#pragma once
// The update check's reply: one flat JSON object holding `update_available`
// beside the members of the update on offer. Readers take JSON as the service
// sends it and return the record, or Other with the reader's description.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/connect_client.h"

namespace talvor {

// One entry of the release history.
struct ChangelogEntry {
  std::string version;
  std::optional<std::string> name;
  std::string notes;
  bool operator==(const ChangelogEntry&) const = default;
};

// One update on offer; the fields in the order of the array form.
struct Update {
  std::string version;
  std::optional<std::string> name;
  std::uint64_t build_number = 0;
  std::string channel;
  bool required = false;
  std::optional<std::string> minimum_version;
  std::optional<std::string> min_os;
  std::int64_t published_at = 0;
  std::optional<std::string> notes;
  std::vector<ChangelogEntry> changelog;
  std::string role = "installer";
  std::string kind;
  std::optional<std::uint64_t> size;
  std::optional<std::string> sha256;
  std::optional<std::string> signature;
  std::string download_url;
  bool operator==(const Update&) const = default;
};

struct UpdateReply {
  bool update_available = false;
  // Every other member of the reply, gathered into one object (a later
  // member of the same name replaces an earlier one).
  std::optional<nlohmann::json> update;
};

// The whole reply body: one object, `update_available` once and a boolean,
// nothing but white space after it.
ApiResult<UpdateReply> update_reply_read(std::string_view body);

// An object by member names (unknown members skipped), an array by position.
ApiResult<Update> update_read(const nlohmann::json& value);
ApiResult<ChangelogEntry> changelog_entry_read(const nlohmann::json& value);

}  // namespace talvor
