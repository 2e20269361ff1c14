#pragma once
// A fake of the maker's service on loopback: the feedback POST, the update
// GET and installer downloads, with scripted replies (errors, redirects,
// gzip, chunked bodies, stalls) and a log of every request. Usable in-process
// from tests and as the program talvor-fake-service for manual runs.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "wait_until.h"

namespace talvor::test {

struct FakeServiceReply {
  unsigned status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers, e.g. {"Location", url}
  bool gzip = false;      // body compressed, "Content-Encoding: gzip"
  bool chunked = false;   // "Transfer-Encoding: chunked" instead of a length
  bool stall = false;     // read the request and never answer (until stop)
  bool stall_body = false;  // send the status, headers and half the body, then nothing more
  std::chrono::milliseconds delay{0};  // wait before answering
};

struct FakeServiceRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::size_t connection = 0;  // 1 for the first connection accepted, and so on
  // The first header of that name (case-insensitive), or empty.
  std::string header(const std::string& name) const;
};

class FakeService {
 public:
  // Listens on `host` ("127.0.0.1" or "::1"); port 0 = ephemeral.
  explicit FakeService(std::string host = "127.0.0.1", std::uint16_t port = 0);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  const std::string& start_error() const;
  std::uint16_t port() const;
  std::string base_url() const;  // "http://127.0.0.1:<port>"
  // Closes the listener and every connection; stalled replies end (idempotent).
  void stop();

  // A request whose target begins with `prefix` takes the oldest queued
  // one-shot reply for it, else the standing reply for it, else the built-in
  // routes: POST .../feedback accepts a JSON object with 201 {"id": "fb-<n>"};
  // GET .../updates/<platform> answers the update reply; a download path
  // answers its bytes; anything else 404 with an error body.
  void set_reply(const std::string& prefix, FakeServiceReply reply);
  void push_reply(const std::string& prefix, FakeServiceReply reply);
  void clear_replies();
  void set_update_reply(std::string body);  // default {"update_available":false}
  void add_download(const std::string& path, std::string bytes);

  std::vector<FakeServiceRequest> requests() const;
  std::size_t request_count() const;
  // Bodies of the feedback items accepted so far, parsed.
  std::vector<nlohmann::json> feedback() const;

  // Waits up to `deadline` until `pred` holds; true when it did.
  template <class Pred>
  bool wait_for(Pred pred, std::chrono::milliseconds deadline = std::chrono::seconds(20)) const {
    return wait_until(pred, deadline);
  }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// `bytes` as a gzip stream (the fake's compressed replies).
std::string fake_gzip(const std::string& bytes);

}  // namespace talvor::test
