#pragma once
// The client of the maker's service. One ConnectClient knows the service's
// base address, this program's application id and one HTTP agent; every
// service call goes through it and returns its record or an ApiError. The
// client writes no log: callers decide what a failure means.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "native/result.h"

namespace talvor {

// The error of every service call, in one of three forms.
struct ApiError {
  // No HTTP reply was obtained (resolution, connection, TLS, deadline, a
  // malformed address, too many redirects); the HTTP layer's description.
  struct Transport {
    std::string message;
  };
  // The service answered 400 or above; code and message come from its body.
  struct Api {
    std::string code;
    std::string message;
    std::uint16_t status = 0;
  };
  // A reply below 400 whose body is not the record the caller expects.
  struct Other {
    std::string message;
  };

  std::variant<Transport, Api, Other> form;

  static ApiError transport(std::string message) { return {Transport{std::move(message)}}; }
  static ApiError other(std::string message) { return {Other{std::move(message)}}; }

  template <class F>
  bool is() const {
    return std::holds_alternative<F>(form);
  }
  template <class F>
  const F& as() const {
    return std::get<F>(form);
  }
  const std::string& message() const {
    return std::visit([](const auto& f) -> const std::string& { return f.message; }, form);
  }
};

// A service call's record or its error.
template <class T>
using ApiResult = Result<T, ApiError>;

// The agent's settings. Only the whole-request deadline is the client's own;
// the rest are ordinary HTTP-client limits.
struct ConnectAgentOptions {
  // Connecting, sending and reading the last byte of the reply.
  std::chrono::milliseconds deadline{15000};
  std::chrono::milliseconds connect_limit{10000};
  long max_redirects = 10;
};

// One request to an endpoint of this application.
struct ConnectRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string path;                                         // after the app id, e.g. "/feedback"
  std::vector<std::pair<std::string, std::string>> query;   // form-encoded, in this order
  std::optional<std::string> json_body;                     // compact JSON text, for POST
};

class ConnectHttpAgent;

// Immutable after construction; copies share one agent, which takes requests
// from several threads at once.
class ConnectClient {
 public:
  ConnectClient(std::string base_url, std::string app_id, std::shared_ptr<ConnectHttpAgent> agent);

  const std::string& base_url() const { return base_url_; }
  const std::string& app_id() const { return app_id_; }

  // base_url + "/api/v1/apps/" + app_id + path, then "?" and the query.
  std::string address(const ConnectRequest& request) const;

  // Sends the request, blocking until the outcome is known, and returns the
  // body of a reply below 400 (gzip already decoded) or the error.
  ApiResult<std::string> send(const ConnectRequest& request) const;

  // send, then `read(body)` turns a good reply's body into the caller's
  // record; it returns ApiResult<T> and reports a bad body as Other.
  template <class Read>
  auto call(const ConnectRequest& request, Read read) const -> decltype(read(std::string_view{})) {
    auto body = send(request);
    if (!body) return body.error();
    return read(std::string_view(*body));
  }

 private:
  std::string base_url_;
  std::string app_id_;
  std::shared_ptr<ConnectHttpAgent> agent_;
};

// This program's application id.
inline constexpr std::string_view kConnectAppId = "talvor-desktop";

// A client for `base_url` (every trailing "/" removed) and `app_id`.
ConnectClient connect_http_agent_new(std::string base_url, std::string app_id, ConnectAgentOptions options = {});

// The client of this program: TLVR_CONNECT_URL when it is set and valid text
// (an empty value included), else the build's service address.
ConnectClient connect_client_from_env(ConnectAgentOptions options = {});

// The build's service address (the TALVOR_SERVICE_URL CMake setting).
std::string_view connect_builtin_service_url();

// The value of an environment variable when it is set and valid UTF-8.
std::optional<std::string> connect_env_text(const char* name);

// The Api error for a reply of `status` (400 or above) with `body`: code and
// message from the body's "code" and "error" members, else "UNKNOWN" and
// "HTTP <status>". A body that is not such a record (not JSON, trailing
// characters, a member named twice, a member neither text nor null) counts
// as having neither member. Also takes the array form [error, code].
ApiError::Api connect_error_from_reply(std::uint16_t status, std::string_view body);

}  // namespace talvor
