#pragma once
// A WebSocket client for X-Plane's web API that never blocks its caller for
// long: connecting waits at most a time-out; sending only queues the frame;
// one background thread writes the queue and reads every reply, so the
// simulator's answers never fill the buffers. Replies are dropped after a look
// at whether X-Plane refused the request.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "native/result.h"

namespace talvor {

// A "result" message with "success" false: X-Plane's error code and message.
struct WsRefusal {
  std::string code;
  std::string message;
};

struct WsClientOptions {
  std::chrono::milliseconds connect_timeout{1500};
  // A write that has not finished after this long fails the connection.
  std::chrono::milliseconds write_timeout{1500};
  // More queued frames than this fail the connection.
  size_t max_queued = 65536;
  int send_buffer_bytes = 0;  // 0: the system's default
  // Runs once per connection, on the client's own thread, for the first
  // refusal X-Plane answers.
  std::function<void(const WsRefusal&)> on_first_refusal;
};

class WsClient {
 public:
  // Connects to ws://host:port + target ("[::1]" accepted as host).
  static Result<std::unique_ptr<WsClient>> connect(const std::string& host, const std::string& port,
                                                   const std::string& target, WsClientOptions options = {});
  ~WsClient();  // closes the socket without a closing handshake

  // Queues one text frame; false once the connection has failed.
  bool send_text(std::string text);
  bool failed() const;
  // Frames written so far, and replies read and dropped.
  uint64_t frames_written() const;
  uint64_t replies_read() const;
  // Refusals read so far; take_refusal is true once, the first time it is
  // asked after the first of them.
  uint64_t refusals() const;
  bool take_refusal();

  struct Impl;

 private:
  explicit WsClient(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

}  // namespace talvor
