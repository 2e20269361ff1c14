#include "xplane/ws_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <future>
#include <thread>

#include "xplane/web_api.h"

namespace talvor {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsClient::Impl : std::enable_shared_from_this<WsClient::Impl> {
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  tcp::resolver resolver{io};
  websocket::stream<beast::tcp_stream> ws{io};
  asio::steady_timer write_timer{io};
  WsClientOptions options;
  std::thread thread;

  // Touched on the io thread only.
  std::deque<std::string> queue;
  bool writing = false;
  beast::flat_buffer read_buffer;

  std::atomic<bool> failed{false};
  std::atomic<size_t> queued{0};
  std::atomic<uint64_t> written{0};
  std::atomic<uint64_t> replies{0};
  std::atomic<uint64_t> refusals{0};
  std::atomic<bool> refusal_pending{false};

  void fail() {
    failed = true;
    beast::error_code ec;
    beast::get_lowest_layer(ws).socket().close(ec);
    write_timer.cancel();
  }

  void read_loop() {
    ws.async_read(read_buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->fail();
      if (auto refusal = ws_result_refusal(beast::buffers_to_string(self->read_buffer.data()))) {
        // Counted last, so whoever sees the count also sees the report.
        if (self->refusals == 0) {
          if (self->options.on_first_refusal) self->options.on_first_refusal(*refusal);
          self->refusal_pending = true;
        }
        ++self->refusals;
      }
      ++self->replies;
      self->read_buffer.clear();
      self->read_loop();
    });
  }

  void write_next() {
    if (writing || queue.empty() || failed) return;
    writing = true;
    write_timer.expires_after(options.write_timeout);
    write_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->fail();  // the simulator stopped taking frames
    });
    ws.async_write(asio::buffer(queue.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->writing = false;
      self->write_timer.cancel();
      if (ec) return self->fail();
      self->queue.pop_front();
      --self->queued;
      ++self->written;
      self->write_next();
    });
  }
};

Result<std::unique_ptr<WsClient>> WsClient::connect(const std::string& host_in, const std::string& port,
                                                   const std::string& target, WsClientOptions options) {
  auto impl = std::make_shared<Impl>();
  impl->options = options;
  std::string host = host_in;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string host_header = host_in + ":" + port;

  auto done = std::make_shared<std::promise<std::string>>();
  auto result = done->get_future();
  auto finish = [done](std::string error) {
    try {
      done->set_value(std::move(error));
    } catch (const std::future_error&) {
    }
  };
  beast::get_lowest_layer(impl->ws).expires_after(options.connect_timeout);
  impl->resolver.async_resolve(host, port, [impl, finish, host_header, target](beast::error_code ec,
                                                                             tcp::resolver::results_type results) {
    if (ec) return finish(ec.message());
    beast::get_lowest_layer(impl->ws).async_connect(
        results, [impl, finish, host_header, target](beast::error_code ec, const tcp::endpoint&) {
          if (ec) return finish(ec.message());
          // Poses are small and time-critical: no coalescing delay.
          beast::error_code no_delay;
          beast::get_lowest_layer(impl->ws).socket().set_option(tcp::no_delay(true), no_delay);
          if (impl->options.send_buffer_bytes > 0) {
            beast::error_code ignored;
            beast::get_lowest_layer(impl->ws).socket().set_option(
                asio::socket_base::send_buffer_size(impl->options.send_buffer_bytes), ignored);
          }
          impl->ws.async_handshake(host_header, target, [impl, finish](beast::error_code ec) {
            if (ec) return finish(ec.message());
            beast::get_lowest_layer(impl->ws).expires_never();
            impl->ws.text(true);
            impl->read_loop();
            finish("");
          });
        });
  });
  impl->thread = std::thread([impl] { impl->io.run(); });
  std::string error;
  // The stream's own expiry ends the attempt; the extra second only guards
  // against a resolver that does not return.
  if (result.wait_for(options.connect_timeout + std::chrono::seconds(1)) != std::future_status::ready) {
    error = "timed out";
  } else {
    error = result.get();
  }
  std::unique_ptr<WsClient> client(new WsClient(impl));
  if (!error.empty()) {
    if (error == "The socket was closed due to a timeout") error = "timed out";
    return make_error(error);
  }
  return client;
}

WsClient::~WsClient() {
  if (!impl_) return;
  asio::post(impl_->io, [impl = impl_] {
    impl->resolver.cancel();
    impl->fail();
    impl->work.reset();
  });
  // Closing aborts every pending operation; run() then returns by itself and
  // the handlers release their references.
  if (impl_->thread.joinable()) impl_->thread.join();
}

bool WsClient::send_text(std::string text) {
  if (impl_->failed) return false;
  if (++impl_->queued > impl_->options.max_queued) {
    --impl_->queued;
    asio::post(impl_->io, [impl = impl_] { impl->fail(); });
    return false;
  }
  asio::post(impl_->io, [impl = impl_, t = std::move(text)]() mutable {
    impl->queue.push_back(std::move(t));
    impl->write_next();
  });
  return true;
}

bool WsClient::failed() const { return impl_->failed; }
uint64_t WsClient::frames_written() const { return impl_->written; }
uint64_t WsClient::replies_read() const { return impl_->replies; }
uint64_t WsClient::refusals() const { return impl_->refusals; }
bool WsClient::take_refusal() { return impl_->refusal_pending.exchange(false); }

}  // namespace talvor
