#pragma once
// A small blocking HTTP client (libcurl) for X-Plane's local web API. Every
// request asks for JSON; a request with a body sends it as JSON.
#include <chrono>
#include <cstddef>
#include <string>

#include "native/result.h"

namespace talvor {

// The longest reply body taken; a longer one fails the request.
inline constexpr size_t kMaxReplyBytes = 8 * 1024 * 1024;

struct HttpReply {
  long status = 0;
  std::string body;
  bool ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
 public:
  // `timeout` bounds each whole request: connection, sending and the reply.
  explicit HttpClient(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  // Transport failures are errors (the client's own description); an HTTP
  // error status is a reply.
  Result<HttpReply> get(const std::string& url) const;
  Result<HttpReply> post(const std::string& url, const std::string& json_body) const;
  Result<HttpReply> patch(const std::string& url, const std::string& json_body) const;

  // Like get, but an HTTP error status is an error too ("HTTP status 404").
  Result<HttpReply> get_ok(const std::string& url) const;

 private:
  Result<HttpReply> request(const char* method, const std::string& url, const std::string* body) const;
  std::chrono::milliseconds timeout_;
};

}  // namespace talvor
