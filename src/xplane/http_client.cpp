#include "xplane/http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace talvor {

namespace {

struct Collected {
  std::string* body;
  bool too_large = false;
};

size_t collect(char* data, size_t size, size_t n, void* user) {
  auto* c = static_cast<Collected*>(user);
  // A peer that streams without end would otherwise fill memory until the time-out.
  if (c->body->size() + size * n > kMaxReplyBytes) {
    c->too_large = true;
    return 0;
  }
  c->body->append(data, size * n);
  return size * n;
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<HttpReply> HttpClient::request(const char* method, const std::string& url, const std::string* body) const {
  global_init();
  CURL* curl = curl_easy_init();
  if (!curl) return make_error("could not create an HTTP client");
  HttpReply reply;
  Collected collected{&reply.body};
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  if (body) headers = curl_slist_append(headers, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  // The simulator is local or on the LAN: never go through a proxy.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  if (body) {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  }
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (collected.too_large) return make_error("reply larger than " + std::to_string(kMaxReplyBytes) + " bytes");
  if (rc != CURLE_OK) return make_error(errbuf[0] ? std::string(errbuf) : curl_easy_strerror(rc));
  return reply;
}

Result<HttpReply> HttpClient::get(const std::string& url) const { return request("GET", url, nullptr); }
Result<HttpReply> HttpClient::post(const std::string& url, const std::string& b) const {
  return request("POST", url, &b);
}
Result<HttpReply> HttpClient::patch(const std::string& url, const std::string& b) const {
  return request("PATCH", url, &b);
}

Result<HttpReply> HttpClient::get_ok(const std::string& url) const {
  auto r = get(url);
  if (r.ok() && !r->ok()) return make_error("HTTP status " + std::to_string(r->status));
  return r;
}

}  // namespace talvor
