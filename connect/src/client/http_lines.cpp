#include "client/http_lines.h"

#include <cctype>
#include <cstdlib>

namespace talvor {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

void curl_http_only(CURL* h, long max_redirects) {
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, max_redirects);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
}

std::optional<std::uint64_t> decimal_u64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

HttpReplyLines::Event HttpReplyLines::take(std::string_view line) {
  if (line.rfind("HTTP/", 0) == 0) {
    const auto space = line.find(' ');
    status_ = space == std::string_view::npos
                  ? 0
                  : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
    headers_.clear();
    return Event::NewReply;
  }
  if (line == "\r\n" || line == "\n") {
    const bool followed = status_ >= 300 && status_ < 400 && header("location");
    return status_ >= 200 && !followed ? Event::FinalEnd : Event::Other;
  }
  if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    headers_.emplace_back(std::move(name), std::string(trim(line.substr(colon + 1))));
  }
  return Event::Other;
}

std::optional<std::string> HttpReplyLines::header(std::string_view name) const {
  for (const auto& [n, v] : headers_)
    if (n == name) return v;
  return std::nullopt;
}

}  // namespace talvor
