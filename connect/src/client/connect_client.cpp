#include "client/connect_client.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "client/http_lines.h"
#include "client/json_read.h"
#include "client/utf8.h"

#ifndef TALVOR_SERVICE_URL
#define TALVOR_SERVICE_URL "https://service.talvor.invalid"
#endif

namespace talvor {

namespace {

void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request's view of the replies: the status and body of the reply the
// request ends with. A redirect that is followed or an interim reply
// starts over, so a failure after one still counts as no reply.
struct Exchange {
  HttpReplyLines lines;
  long final_status = 0;
  std::string body;
};

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  switch (x.lines.take(std::string_view(data, size * n))) {
    case HttpReplyLines::Event::NewReply: x.body.clear(); break;
    case HttpReplyLines::Event::FinalEnd: x.final_status = x.lines.status(); break;
    case HttpReplyLines::Event::Other: break;
  }
  return size * n;
}

size_t on_body(char* data, size_t size, size_t n, void* user) {
  static_cast<Exchange*>(user)->body.append(data, size * n);
  return size * n;
}

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space
// becomes "+", every other byte "%XX".
std::string form_encode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

// Easy handles are kept between requests so their connections are reused;
// each request takes one of its own, so requests run in parallel.
class ConnectHttpAgent {
 public:
  explicit ConnectHttpAgent(ConnectAgentOptions options) : options_(options) { curl_init_once(); }
  ~ConnectHttpAgent() {
    for (CURL* h : idle_) curl_easy_cleanup(h);
  }
  ConnectHttpAgent(const ConnectHttpAgent&) = delete;
  ConnectHttpAgent& operator=(const ConnectHttpAgent&) = delete;

  ApiResult<std::string> perform(const std::string& url, const std::optional<std::string>& json_body);

 private:
  static constexpr std::size_t kIdleKept = 4;

  CURL* take() {
    {
      std::lock_guard lock(mu_);
      if (!idle_.empty()) {
        CURL* h = idle_.back();
        idle_.pop_back();
        curl_easy_reset(h);  // keeps the handle's live connections
        return h;
      }
    }
    return curl_easy_init();
  }
  void give_back(CURL* h) {
    {
      std::lock_guard lock(mu_);
      if (idle_.size() < kIdleKept) {
        idle_.push_back(h);
        return;
      }
    }
    curl_easy_cleanup(h);
  }

  ConnectAgentOptions options_;
  std::mutex mu_;
  std::vector<CURL*> idle_;
};

ApiResult<std::string> ConnectHttpAgent::perform(const std::string& url, const std::optional<std::string>& json_body) {
  // Parsed without guessing a scheme: an address that is not a URL fails.
  CURLU* address = curl_url();
  if (!address) return ApiError::transport("out of memory");
  if (CURLUcode uc = curl_url_set(address, CURLUPART_URL, url.c_str(), 0); uc != CURLUE_OK) {
    curl_url_cleanup(address);
    return ApiError::transport(std::string("invalid address: ") + curl_url_strerror(uc));
  }
  CURL* h = take();
  if (!h) {
    curl_url_cleanup(address);
    return ApiError::transport("could not create an HTTP request");
  }
  Exchange x;
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  curl_easy_setopt(h, CURLOPT_CURLU, address);
  curl_http_only(h, options_.max_redirects);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.deadline.count()));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_limit.count()));
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // gzip and the rest, decoded
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &x);
  if (json_body) {
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, json_body->data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body->size()));
  }
  const CURLcode rc = curl_easy_perform(h);
  long status = x.final_status;
  if (rc == CURLE_OK && status == 0) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  const std::string description = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
  curl_easy_setopt(h, CURLOPT_CURLU, nullptr);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  give_back(h);
  curl_slist_free_all(headers);
  curl_url_cleanup(address);

  if (status == 0) return ApiError::transport(rc == CURLE_OK ? "no HTTP reply" : description);
  if (status >= 400) return ApiError{connect_error_from_reply(static_cast<std::uint16_t>(status), x.body)};
  // A reply whose body could not be read whole is unreadable, not missing.
  if (rc != CURLE_OK) return ApiError::other(description);
  return std::move(x.body);
}

ConnectClient::ConnectClient(std::string base_url, std::string app_id, std::shared_ptr<ConnectHttpAgent> agent)
    : base_url_(std::move(base_url)), app_id_(std::move(app_id)), agent_(std::move(agent)) {}

std::string ConnectClient::address(const ConnectRequest& request) const {
  std::string url = base_url_ + "/api/v1/apps/" + app_id_ + request.path;
  char sep = '?';
  for (const auto& [key, value] : request.query) {
    url += sep;
    url += form_encode(key);
    url += '=';
    url += form_encode(value);
    sep = '&';
  }
  return url;
}

ApiResult<std::string> ConnectClient::send(const ConnectRequest& request) const {
  std::optional<std::string> body;
  if (request.method == ConnectRequest::Method::Post) body = request.json_body.value_or("");
  return agent_->perform(address(request), body);
}

ConnectClient connect_http_agent_new(std::string base_url, std::string app_id, ConnectAgentOptions options) {
  while (!base_url.empty() && base_url.back() == '/') base_url.pop_back();
  return ConnectClient(std::move(base_url), std::move(app_id), std::make_shared<ConnectHttpAgent>(options));
}

std::string_view connect_builtin_service_url() { return TALVOR_SERVICE_URL; }

std::optional<std::string> connect_env_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !utf8_valid(value)) return std::nullopt;
  return std::string(value);
}

ConnectClient connect_client_from_env(ConnectAgentOptions options) {
  auto base = connect_env_text("TLVR_CONNECT_URL").value_or(std::string(connect_builtin_service_url()));
  return connect_http_agent_new(std::move(base), std::string(kConnectAppId), options);
}

ApiError::Api connect_error_from_reply(std::uint16_t status, std::string_view body) {
  std::optional<std::string> error, code;
  if (auto parsed = connect_json_read(body, {"error", "code"})) {
    const nlohmann::json& v = *parsed;
    const nlohmann::json* e = nullptr;
    const nlohmann::json* c = nullptr;
    if (v.is_object()) {
      if (auto it = v.find("error"); it != v.end()) e = &*it;
      if (auto it = v.find("code"); it != v.end()) c = &*it;
    } else if (v.is_array() && v.size() == 2) {
      e = &v[0];
      c = &v[1];
    }
    const auto usable = [](const nlohmann::json* m) { return !m || m->is_null() || m->is_string(); };
    if ((v.is_object() || (v.is_array() && v.size() == 2)) && usable(e) && usable(c)) {
      if (e && e->is_string()) error = e->get<std::string>();
      if (c && c->is_string()) code = c->get<std::string>();
    }
  }
  return ApiError::Api{code.value_or("UNKNOWN"), error.value_or("HTTP " + std::to_string(status)), status};
}

}  // namespace talvor
