// The fake maker's service: one thread per connection over blocking Beast
// reads and writes, like the fake X-Plane's web API.
#include "fake_service.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/zlib/deflate_stream.hpp>
#include <boost/crc.hpp>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

namespace talvor::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using nlohmann::json;

std::string fake_gzip(const std::string& bytes) {
  beast::zlib::deflate_stream deflate;  // raw deflate, level 6
  std::string raw(bytes.size() + bytes.size() / 8 + 64, '\0');
  beast::zlib::z_params zs;
  zs.next_in = bytes.data();
  zs.avail_in = bytes.size();
  zs.next_out = raw.data();
  zs.avail_out = raw.size();
  beast::error_code ec;
  deflate.write(zs, beast::zlib::Flush::finish, ec);
  raw.resize(zs.total_out);
  boost::crc_32_type crc;
  crc.process_bytes(bytes.data(), bytes.size());
  const auto le32 = [](std::uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  };
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  out += raw;
  out += le32(crc.checksum());
  out += le32(static_cast<std::uint32_t>(bytes.size()));
  return out;
}

std::string FakeServiceRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (beast::iequals(k, name)) return v;
  return {};
}

struct FakeService::Impl {
  std::string host;
  std::string start_error;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::uint16_t port = 0;

  mutable std::mutex mu;
  std::condition_variable stop_cv;
  bool stopping = false;
  std::map<std::string, FakeServiceReply> standing;
  std::map<std::string, std::deque<FakeServiceReply>> once;
  std::string update_reply = R"({"update_available":false})";
  std::map<std::string, std::string> downloads;
  std::vector<FakeServiceRequest> log;
  std::vector<json> feedback;

  std::mutex conn_mu;
  std::list<int> open_fds;
  std::list<std::thread> threads;
  bool closing = false;        // under conn_mu
  std::size_t connections = 0;  // under conn_mu
  std::thread accept_thread;
  bool stopped = false;

  void accept_loop() {
    for (;;) {
      beast::error_code ec;
      tcp::socket socket(io);
      acceptor.accept(socket, ec);
      {
        std::lock_guard lock(mu);
        if (ec || stopping) return;
      }
      socket.set_option(tcp::no_delay(true), ec);
      std::lock_guard lock(conn_mu);
      if (closing) return;  // stop() has already woken the open connections
      const int fd = socket.native_handle();
      open_fds.push_back(fd);
      const std::size_t id = ++connections;
      threads.emplace_back([this, s = std::move(socket), fd, id]() mutable {
        serve(s, id);
        std::lock_guard l(conn_mu);
        open_fds.remove(fd);
      });
    }
  }

  // Sleeps `d`, or until stop; false when stopping.
  bool pause(std::chrono::milliseconds d) {
    std::unique_lock lock(mu);
    stop_cv.wait_for(lock, d, [&] { return stopping; });
    return !stopping;
  }
  void wait_for_stop() {
    std::unique_lock lock(mu);
    stop_cv.wait(lock, [&] { return stopping; });
  }

  void serve(tcp::socket& socket, std::size_t connection) {
    beast::flat_buffer buffer;
    for (;;) {
      beast::error_code ec;
      http::request_parser<http::string_body> parser;
      parser.body_limit(64 * 1024 * 1024);
      http::read_header(socket, buffer, parser, ec);
      if (ec) return;
      if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
        http::response<http::empty_body> go{http::status::continue_, 11};
        http::write(socket, go, ec);
      }
      http::read(socket, buffer, parser, ec);
      if (ec) return;
      auto req = parser.release();
      FakeServiceRequest logged{std::string(req.method_string()), std::string(req.target()), {}, req.body(),
                                connection};
      for (const auto& f : req) logged.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
      const FakeServiceReply r = answer(logged);
      if (r.stall) {
        wait_for_stop();
        return;
      }
      if (r.delay.count() > 0 && !pause(r.delay)) return;
      if (!write_reply(socket, req, r)) return;
      if (!req.keep_alive()) {
        socket.shutdown(tcp::socket::shutdown_send, ec);
        return;
      }
    }
  }

  bool write_reply(tcp::socket& socket, const http::request<http::string_body>& req, const FakeServiceReply& r) {
    http::response<http::string_body> res{static_cast<http::status>(r.status), req.version()};
    res.set(http::field::server, "fake-service");
    if (!r.content_type.empty()) res.set(http::field::content_type, r.content_type);
    for (const auto& [k, v] : r.headers) res.insert(k, v);
    res.keep_alive(req.keep_alive() && !r.stall_body);
    res.body() = r.gzip ? fake_gzip(r.body) : r.body;
    if (r.gzip) res.set(http::field::content_encoding, "gzip");
    beast::error_code ec;
    if (r.stall_body) {
      // The whole length is promised; half of it comes, then nothing.
      res.content_length(res.body().size());
      http::response_serializer<http::string_body> sr{res};
      http::write_header(socket, sr, ec);
      const std::string half = res.body().substr(0, res.body().size() / 2);
      asio::write(socket, asio::buffer(half), ec);
      wait_for_stop();
      return false;
    }
    if (r.chunked) {
      res.chunked(true);
    } else {
      res.prepare_payload();
    }
    http::write(socket, res, ec);
    return !ec;
  }

  FakeServiceReply answer(const FakeServiceRequest& q) {
    std::lock_guard lock(mu);
    log.push_back(q);
    for (auto& [prefix, queue] : once)
      if (!queue.empty() && q.target.rfind(prefix, 0) == 0) {
        FakeServiceReply r = std::move(queue.front());
        queue.pop_front();
        return r;
      }
    for (const auto& [prefix, r] : standing)
      if (q.target.rfind(prefix, 0) == 0) return r;

    static const std::regex feedback_path(R"(^/api/v1/apps/[^/?]+/feedback$)");
    static const std::regex update_path(R"(^/api/v1/apps/[^/?]+/updates/[^/?]+(\?.*)?$)");
    if (q.method == "POST" && std::regex_match(q.target, feedback_path)) {
      if (q.header("Content-Type").rfind("application/json", 0) != 0)
        return error_reply(415, "the body must be application/json", "UNSUPPORTED_MEDIA_TYPE");
      json body = json::parse(q.body, nullptr, false);
      if (!body.is_object() || !body.contains("category") || !body.contains("message"))
        return error_reply(400, "invalid feedback item", "INVALID_BODY");
      feedback.push_back(body);
      return {201, json{{"id", "fb-" + std::to_string(feedback.size())}}.dump()};
    }
    if (q.method == "GET" && std::regex_match(q.target, update_path)) return {200, update_reply};
    if (q.method == "GET")
      if (auto it = downloads.find(q.target); it != downloads.end())
        return {200, it->second, "application/octet-stream"};
    return error_reply(404, "not found", "NOT_FOUND");
  }

  static FakeServiceReply error_reply(unsigned status, const std::string& error, const std::string& code) {
    return {status, json{{"error", error}, {"code", code}}.dump()};
  }
};

FakeService::FakeService(std::string host, std::uint16_t port) : impl_(std::make_unique<Impl>()) {
  impl_->host = host;
  beast::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  if (ec || !address.is_loopback()) {
    impl_->start_error = "fake service: not a loopback address: " + host;
    return;
  }
  const tcp::endpoint ep(address, port);
  auto& acc = impl_->acceptor;
  acc.open(ep.protocol(), ec);
  if (!ec && ep.address().is_v6()) acc.set_option(asio::ip::v6_only(true), ec);
  if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acc.bind(ep, ec);
  if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    impl_->start_error = "fake service: " + ec.message();
    return;
  }
  impl_->port = acc.local_endpoint().port();
  impl_->accept_thread = std::thread([this] { impl_->accept_loop(); });
}

FakeService::~FakeService() { stop(); }

const std::string& FakeService::start_error() const { return impl_->start_error; }
std::uint16_t FakeService::port() const { return impl_->port; }

std::string FakeService::base_url() const {
  const bool v6 = impl_->host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + impl_->host + "]" : impl_->host) + ":" + std::to_string(impl_->port);
}

void FakeService::stop() {
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->stopped) return;
    impl_->stopped = true;
    impl_->stopping = true;
  }
  impl_->stop_cv.notify_all();
  // Wake the blocking accept and every blocking read.
  ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
  {
    std::lock_guard lock(impl_->conn_mu);
    impl_->closing = true;
    for (int fd : impl_->open_fds) ::shutdown(fd, SHUT_RDWR);
  }
  if (impl_->accept_thread.joinable()) impl_->accept_thread.join();
  beast::error_code ec;
  impl_->acceptor.close(ec);
  std::list<std::thread> threads;
  {
    std::lock_guard lock(impl_->conn_mu);
    threads.swap(impl_->threads);
  }
  for (auto& t : threads) t.join();
}

void FakeService::set_reply(const std::string& prefix, FakeServiceReply reply) {
  std::lock_guard lock(impl_->mu);
  impl_->standing[prefix] = std::move(reply);
}

void FakeService::push_reply(const std::string& prefix, FakeServiceReply reply) {
  std::lock_guard lock(impl_->mu);
  impl_->once[prefix].push_back(std::move(reply));
}

void FakeService::clear_replies() {
  std::lock_guard lock(impl_->mu);
  impl_->standing.clear();
  impl_->once.clear();
}

void FakeService::set_update_reply(std::string body) {
  std::lock_guard lock(impl_->mu);
  impl_->update_reply = std::move(body);
}

void FakeService::add_download(const std::string& path, std::string bytes) {
  std::lock_guard lock(impl_->mu);
  impl_->downloads[path] = std::move(bytes);
}

std::vector<FakeServiceRequest> FakeService::requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->log;
}

std::size_t FakeService::request_count() const {
  std::lock_guard lock(impl_->mu);
  return impl_->log.size();
}

std::vector<json> FakeService::feedback() const {
  std::lock_guard lock(impl_->mu);
  return impl_->feedback;
}


}  // namespace talvor::test
