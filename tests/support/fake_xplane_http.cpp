// The fake's web API: HTTP routes of the dataref and command API and a
// WebSocket under "/api/vN", one thread per connection (Boost.Beast).
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <list>
#include <regex>
#include <thread>

#include "fake_xplane_impl.h"

namespace talvor::test {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;

std::string percent_decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(uint8_t(s[i + 1])) && std::isxdigit(uint8_t(s[i + 2]))) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct Reply {
  unsigned status = 200;
  std::string content_type = "application/json";
  std::string body;
};

Reply json_reply(unsigned status, const json& j) { return {status, "application/json", j.dump()}; }

Reply html_404() {
  return {404, "text/html", "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>"};
}

class HttpServer : public FakeServer {
 public:
  explicit HttpServer(FakeXPlane::Impl& impl) : impl_(impl), acceptor_(io_) {}

  std::string open(const tcp::endpoint& ep) {
    beast::error_code ec;
    acceptor_.open(ep.protocol(), ec);
    if (!ec && ep.address().is_v6()) acceptor_.set_option(asio::ip::v6_only(true), ec);
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(ep, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return "fake web API: " + ec.message();
    port_ = acceptor_.local_endpoint().port();
    accept_thread_ = std::thread([this] { accept_loop(); });
    return {};
  }
  ~HttpServer() override { stop(); }

  void stop() override {
    if (stopped_.exchange(true)) return;
    beast::error_code ec;
    // Wake the blocking accept and every blocking read.
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    {
      std::lock_guard lock(conn_mu_);
      for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    if (accept_thread_.joinable()) accept_thread_.join();
    acceptor_.close(ec);
    std::list<std::thread> threads;
    {
      std::lock_guard lock(conn_mu_);
      threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
  }
  uint16_t port() const override { return port_; }

 private:
  void accept_loop() {
    while (!stopped_) {
      beast::error_code ec;
      tcp::socket socket(io_);
      acceptor_.accept(socket, ec);
      if (ec || stopped_) break;
      socket.set_option(tcp::no_delay(true), ec);
      if (impl_.opt.small_ws_buffers) {
        // Well above loopback's segment size (smaller ones make TCP crawl)
        // yet far below what thousands of unread replies need.
        socket.set_option(asio::socket_base::send_buffer_size(128 * 1024), ec);
        socket.set_option(asio::socket_base::receive_buffer_size(128 * 1024), ec);
      }
      std::lock_guard lock(conn_mu_);
      int fd = socket.native_handle();
      open_fds_.push_back(fd);
      threads_.emplace_back([this, s = std::move(socket), fd]() mutable {
        serve(std::move(s));
        std::lock_guard l(conn_mu_);
        open_fds_.remove(fd);
      });
    }
  }

  void serve(tcp::socket socket) {
    beast::flat_buffer buffer;
    for (;;) {
      beast::error_code ec;
      http::request<http::string_body> req;
      http::read(socket, buffer, req, ec);
      if (ec) return;
      if (websocket::is_upgrade(req)) {
        serve_ws(std::move(socket), std::move(req));
        return;
      }
      FakeHttpRequest logged{std::string(req.method_string()), std::string(req.target()),
                             std::string(req[http::field::content_type]), std::string(req[http::field::accept]),
                             req.body()};
      {
        std::lock_guard lock(impl_.mu);
        impl_.http_log.push_back(logged);
      }
      impl_.delay_reply();
      if (impl_.stopping) return;
      Reply r = answer(logged);
      http::response<http::string_body> res{static_cast<http::status>(r.status), req.version()};
      res.set(http::field::server, "fake-sim");
      res.set(http::field::content_type, r.content_type);
      res.keep_alive(req.keep_alive());
      res.body() = r.body;
      res.prepare_payload();
      http::write(socket, res, ec);
      if (ec || !req.keep_alive()) {
        socket.shutdown(tcp::socket::shutdown_send, ec);
        return;
      }
    }
  }

  Reply answer(const FakeHttpRequest& q) {
    std::lock_guard lock(impl_.mu);
    for (auto& [prefix, status, body] : impl_.http_errors)
      if (q.target.rfind(prefix, 0) == 0) {
        bool is_json = !body.empty() && (body[0] == '{' || body[0] == '[');
        return {unsigned(status), is_json ? "application/json" : "text/plain", body};
      }
    if (q.target == "/api/capabilities" && q.method == "GET") return {200, "application/json", impl_.capabilities};

    static const std::regex lookup(R"(^/api/v\d+/(datarefs|commands)\?(.*)$)");
    static const std::regex value(R"(^/api/v\d+/datarefs/(\d+)/value$)");
    static const std::regex activate(R"(^/api/v\d+/command/(\d+)/activate$)");
    std::smatch m;
    if (q.method == "GET" && std::regex_match(q.target, m, lookup)) {
      bool datarefs = m[1] == "datarefs";
      std::string query = m[2];
      std::string name;
      auto at = query.find("filter[name]=");
      if (at == std::string::npos) at = query.find("filter%5Bname%5D=");
      if (at != std::string::npos) {
        auto start = query.find('=', at) + 1;
        name = percent_decode(query.substr(start, query.find('&', start) - start));
      }
      if (datarefs) {
        auto it = impl_.datarefs.find(name);
        if (it == impl_.datarefs.end())
          return json_reply(404, {{"error_code", "invalid_dataref_name"},
                                  {"error_message", "Dataref with name '" + name + "' not found"}});
        return json_reply(200, {{"data", json::array({{{"id", it->second.id}, {"name", name}}})}});
      }
      auto it = impl_.commands.find(name);
      if (it == impl_.commands.end())
        return json_reply(404, {{"error_code", "invalid_command_name"},
                                {"error_message", "Command with name '" + name + "' not found"}});
      return json_reply(200, {{"data", json::array({{{"id", it->second.id}, {"name", name}}})}});
    }
    if (std::regex_match(q.target, m, value)) {
      auto id = std::stoull(m[1]);
      auto it = impl_.dataref_names.find(id);
      if (it == impl_.dataref_names.end())
        return json_reply(404, {{"error_code", "dataref_not_found"}, {"error_message", "no such dataref"}});
      auto& d = impl_.datarefs[it->second];
      if (q.method == "GET") return json_reply(200, {{"data", d.value}});
      if (q.method == "PATCH") {
        if (q.content_type.rfind("application/json", 0) != 0)
          return json_reply(400, {{"error_code", "invalid_content_type"},
                                  {"error_message", "the body must be application/json"}});
        json body = json::parse(q.body, nullptr, false);
        if (!body.is_object() || !body.contains("data"))
          return json_reply(400, {{"error_code", "invalid_body"}, {"error_message", "no data"}});
        impl_.write_locked(it->second, body["data"]);
        return json_reply(200, json::object());
      }
    }
    if (q.method == "POST" && std::regex_match(q.target, m, activate)) {
      auto id = std::stoull(m[1]);
      auto it = impl_.command_names.find(id);
      if (it == impl_.command_names.end())
        return json_reply(404, {{"error_code", "command_not_found"}, {"error_message", "no such command"}});
      if (q.content_type.rfind("application/json", 0) != 0)
        return json_reply(400, {{"error_code", "invalid_content_type"},
                                {"error_message", "the body must be application/json"}});
      auto& c = impl_.commands[it->second];
      if (c.refuse_status)
        return json_reply(unsigned(c.refuse_status), {{"error_code", "refused"}, {"error_message", c.refuse_message}});
      impl_.commands_run.push_back(it->second);
      return json_reply(200, json::object());
    }
    return html_404();
  }

  void serve_ws(tcp::socket socket, http::request<http::string_body> req) {
    static const std::regex api(R"(^/api/v\d+/?$)");
    std::string target(req.target());
    beast::error_code ec;
    if (!std::regex_match(target, api)) {
      http::response<http::string_body> res{http::status::not_found, req.version()};
      res.set(http::field::content_type, "text/html");
      res.body() = html_404().body;
      res.prepare_payload();
      http::write(socket, res, ec);
      return;
    }
    websocket::stream<tcp::socket> ws(std::move(socket));
    ws.accept(req, ec);
    if (ec) return;
    {
      std::lock_guard lock(impl_.mu);
      ++impl_.ws_connections;
    }
    beast::flat_buffer buffer;
    for (;;) {
      buffer.clear();
      ws.read(buffer, ec);
      if (ec) return;
      std::string frame = beast::buffers_to_string(buffer.data());
      json msg = json::parse(frame, nullptr, false);
      {
        std::lock_guard lock(impl_.mu);
        impl_.ws_frames.push_back(frame);
        if (msg.is_object() && msg.value("type", "") == "dataref_set_values") apply_values(msg);
      }
      // Replies are written here, in the read loop: a client that never reads
      // them stalls this connection once the socket buffers are full.
      if (msg.is_object() && msg.contains("req_id")) {
        json reply = {{"req_id", msg["req_id"]}, {"type", "result"}, {"success", true}};
        ws.text(true);
        ws.write(asio::buffer(reply.dump()), ec);
        if (ec) return;
      }
    }
  }

  void apply_values(const json& msg) {  // under impl_.mu
    auto params = msg.find("params");
    if (params == msg.end() || !params->is_object()) return;
    auto list = params->find("datarefs");
    if (list == params->end() || !list->is_array()) return;
    for (const auto& e : *list) {
      if (!e.is_object() || !e.contains("id") || !e["id"].is_number_unsigned()) continue;
      auto it = impl_.dataref_names.find(e["id"].get<uint64_t>());
      if (it != impl_.dataref_names.end() && e.contains("value")) impl_.write_locked(it->second, e["value"]);
    }
  }

  FakeXPlane::Impl& impl_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  uint16_t port_ = 0;
  std::atomic<bool> stopped_{false};
  std::mutex conn_mu_;
  std::list<int> open_fds_;
  std::list<std::thread> threads_;
  std::thread accept_thread_;
};

}  // namespace

std::unique_ptr<FakeServer> fake_http_start(FakeXPlane::Impl& impl, std::string& error) {
  beast::error_code ec;
  auto address = asio::ip::make_address(impl.opt.http_host, ec);
  if (ec) {
    error = "fake web API: bad address " + impl.opt.http_host;
    return nullptr;
  }
  auto server = std::make_unique<HttpServer>(impl);
  error = server->open(tcp::endpoint(address, impl.opt.http_port));
  if (!error.empty()) return nullptr;
  return server;
}

}  // namespace talvor::test
