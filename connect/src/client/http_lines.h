#pragma once
// The header lines libcurl hands over for one request: interim replies and
// followed redirects come first, each with its own status line, so the
// reply the request ends with is known only when its headers end.
#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvor {

// Follows redirects up to `max_redirects`, over http and https only (also
// for the redirects), without signals.
void curl_http_only(CURL* handle, long max_redirects);

// An optional "+" and decimal digits within 64 bits (a Content-Length value,
// a build number); anything else, white space included, gives nothing.
std::optional<std::uint64_t> decimal_u64(std::string_view text);

class HttpReplyLines {
 public:
  enum class Event {
    NewReply,  // a status line: the reply before it is over
    FinalEnd,  // the headers of a reply that is not followed further are complete
    Other,
  };

  Event take(std::string_view line);

  long status() const { return status_; }
  // The current reply's header `name` (lower case), white space trimmed.
  std::optional<std::string> header(std::string_view name) const;

 private:
  long status_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;  // names in lower case
};

}  // namespace talvor
