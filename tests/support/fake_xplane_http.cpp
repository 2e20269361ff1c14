// The fake's web API: HTTP routes of the dataref and command API and a
// WebSocket under "/api/vN", one thread per connection (Boost.Beast).
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <list>
#include <optional>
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

    static const std::regex route(R"(^(/api/v\d+/[^?]*)(\?(.*))?$)");
    static const std::regex list(R"(^/api/v\d+/(datarefs|commands)$)");
    static const std::regex count(R"(^/api/v\d+/(datarefs|commands)/count$)");
    static const std::regex value(R"(^/api/v\d+/datarefs/(\d+)/value$)");
    static const std::regex activate(R"(^/api/v\d+/command/(\d+)/activate$)");
    std::smatch r, m;
    if (!std::regex_match(q.target, r, route)) return html_404();
    const std::string path = r[1];
    const Query query = parse_query(r[3]);
    if (q.method == "GET" && std::regex_match(path, m, list)) return list_reply(m[1] == "datarefs", query);
    if (q.method == "GET" && std::regex_match(path, m, count))
      return json_reply(200, {{"data", m[1] == "datarefs" ? impl_.datarefs.size() : impl_.commands.size()}});
    if ((q.method == "GET" || q.method == "PATCH") && std::regex_match(path, m, value))
      return value_reply(q, m[1], query);
    if (q.method == "POST" && std::regex_match(path, m, activate)) return activate_reply(q, m[1]);
    return html_404();
  }

  using Query = std::vector<std::pair<std::string, std::string>>;

  static Query parse_query(const std::string& text) {
    Query out;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('&', at);
      if (end == std::string::npos) end = text.size();
      std::string part = text.substr(at, end - at);
      size_t eq = part.find('=');
      if (!part.empty())
        out.emplace_back(percent_decode(part.substr(0, eq)),
                         eq == std::string::npos ? std::string() : percent_decode(part.substr(eq + 1)));
      at = end + 1;
    }
    return out;
  }

  static std::optional<std::string> query_value(const Query& query, const std::string& key) {
    for (const auto& [k, v] : query)
      if (k == key) return v;
    return std::nullopt;
  }

  static Reply error_reply(unsigned status, const std::string& code, const std::string& message) {
    return json_reply(status, {{"error_code", code}, {"error_message", message}});
  }
  static Reply error_reply(const FakeRefusal& r) { return error_reply(r.status, r.code, r.message); }

  // GET /datarefs or /commands: every filter[name] is one more name (ORed);
  // `fields` picks the members of each record.
  Reply list_reply(bool datarefs, const Query& query) {  // under impl_.mu
    const std::vector<std::string> known =
        datarefs ? std::vector<std::string>{"id", "name", "value_type", "is_writable"}
                 : std::vector<std::string>{"id", "name", "description"};
    std::vector<std::string> fields;
    auto wanted = query_value(query, "fields");
    if (!wanted || *wanted == "all") {
      fields = known;
    } else {
      for (size_t at = 0; at <= wanted->size();) {
        size_t end = std::min(wanted->find(',', at), wanted->size());
        std::string f = wanted->substr(at, end - at);
        if (std::find(known.begin(), known.end(), f) == known.end())
          return error_reply(400, "invalid_field", "There is no field '" + f + "'");
        fields.push_back(f);
        at = end + 1;
      }
    }
    std::vector<std::string> names;
    for (const auto& [k, v] : query)
      if (k == "filter[name]" && std::find(names.begin(), names.end(), v) == names.end()) names.push_back(v);
    if (names.empty()) {
      if (datarefs)
        for (const auto& [id, name] : impl_.dataref_names) names.push_back(name);
      else
        for (const auto& [id, name] : impl_.command_names) names.push_back(name);
    }
    json data = json::array();
    for (const auto& name : names) {
      json record;
      if (datarefs) {
        auto it = impl_.datarefs.find(name);
        if (it == impl_.datarefs.end())
          return error_reply(404, "invalid_dataref_name", "Dataref with name '" + name + "' not found");
        json all = {{"id", it->second.id},
                    {"name", name},
                    {"value_type", fake_value_type_name(it->second.type)},
                    {"is_writable", it->second.writable}};
        for (const auto& f : fields) record[f] = all[f];
      } else {
        auto it = impl_.commands.find(name);
        if (it == impl_.commands.end())
          return error_reply(404, "invalid_command_name", "Command with name '" + name + "' not found");
        json all = {{"id", it->second.id}, {"name", name}, {"description", it->second.description}};
        for (const auto& f : fields) record[f] = all[f];
      }
      data.push_back(std::move(record));
    }
    return json_reply(200, {{"data", data}});
  }

  static std::optional<uint64_t> parse_id(const std::string& digits) {
    uint64_t n = 0;
    for (char c : digits) {
      if (n > (UINT64_MAX - 9) / 10) return std::nullopt;
      n = n * 10 + uint64_t(c - '0');
    }
    return n;
  }

  // "?index=N": none when absent, -1 when it is no index at all.
  static std::optional<int64_t> index_param(const Query& query) {
    auto text = query_value(query, "index");
    if (!text) return std::nullopt;
    if (text->empty() || text->size() > 9 || text->find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(*text);
  }

  Reply value_reply(const FakeHttpRequest& q, const std::string& id_text, const Query& query) {  // under impl_.mu
    auto id = parse_id(id_text);
    auto it = id ? impl_.dataref_names.find(*id) : impl_.dataref_names.end();
    if (it == impl_.dataref_names.end())
      return error_reply(404, "invalid_dataref_id", "There is no dataref with id " + id_text);
    auto& d = impl_.datarefs[it->second];
    auto index = index_param(query);
    if (index && *index < 0) return error_reply(400, "index_out_of_range", "The index is no array index");
    std::optional<uint64_t> element;
    if (index) element = uint64_t(*index);
    if (q.method == "GET") {
      if (!element) return json_reply(200, {{"data", d.value}});
      if (auto refusal = FakeXPlane::Impl::index_refusal(it->second, d, *element)) return error_reply(*refusal);
      return json_reply(200, {{"data", d.value[*element]}});
    }
    if (q.content_type.rfind("application/json", 0) != 0)
      return error_reply(400, "invalid_content_type", "the body must be application/json");
    json body = json::parse(q.body, nullptr, false);
    if (!body.is_object() || !body.contains("data"))
      return error_reply(400, "invalid_body", "The body is no JSON object with \"data\"");
    if (auto refusal = FakeXPlane::Impl::write_refusal(it->second, d, body["data"], element))
      return error_reply(*refusal);
    FakeXPlane::Impl::apply_write(d, body["data"], element);
    return json_reply(200, nullptr);
  }

  Reply activate_reply(const FakeHttpRequest& q, const std::string& id_text) {  // under impl_.mu
    auto id = parse_id(id_text);
    auto it = id ? impl_.command_names.find(*id) : impl_.command_names.end();
    if (it == impl_.command_names.end())
      return error_reply(404, "invalid_command_id", "There is no command with id " + id_text);
    if (q.content_type.rfind("application/json", 0) != 0)
      return error_reply(400, "invalid_content_type", "the body must be application/json");
    json body = json::parse(q.body, nullptr, false);
    if (!body.is_object()) return error_reply(400, "invalid_body", "The body is no JSON object");
    if (!body.contains("duration")) return error_reply(400, "duration_missing", "The body has no \"duration\"");
    const json& duration = body["duration"];
    if (!duration.is_number() || duration.get<double>() < 0 || duration.get<double>() > 10)
      return error_reply(400, "duration_out_of_range", "The duration must be 0 to 10 seconds");
    auto& c = impl_.commands[it->second];
    if (c.refuse_status) return error_reply(unsigned(c.refuse_status), "refused", c.refuse_message);
    impl_.commands_run.push_back(it->second);
    return json_reply(200, nullptr);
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
      std::optional<std::string> reply;
      {
        std::lock_guard lock(impl_.mu);
        impl_.ws_frames.push_back(frame);
        if (msg.is_object() && msg.contains("req_id")) {
          reply = ws_result(msg).dump();
          impl_.ws_replies.push_back(*reply);
        }
      }
      // Replies are written here, in the read loop: a client that never reads
      // them stalls this connection once the socket buffers are full.
      if (reply) {
        ws.text(true);
        ws.write(asio::buffer(*reply), ec);
        if (ec) return;
      }
    }
  }

  // The "result" for one request: success, or X-Plane's refusal.
  json ws_result(const json& msg) {  // under impl_.mu
    json result = {{"req_id", msg["req_id"]}, {"type", "result"}, {"success", true}};
    std::optional<FakeRefusal> refusal;
    std::string type = msg.contains("type") && msg["type"].is_string() ? msg["type"].get<std::string>() : "";
    if (type == "dataref_set_values") {
      refusal = set_values(msg);
    } else if (type == "dataref_subscribe_values" || type == "dataref_unsubscribe_values" ||
               type == "command_subscribe_is_active" || type == "command_unsubscribe_is_active" ||
               type == "command_set_is_active") {
      refusal = FakeRefusal{400, "not_implemented", "The fake simulator does not implement '" + type + "'"};
    } else {
      refusal = FakeRefusal{400, "invalid_type", "Unknown message type '" + type + "'"};
    }
    if (refusal) {
      result["success"] = false;
      result["error_code"] = refusal->code;
      result["error_message"] = refusal->message;
    }
    return result;
  }

  // Every entry is checked before any is written: a refused message changes
  // nothing. An entry's "index" writes that element only.
  std::optional<FakeRefusal> set_values(const json& msg) {  // under impl_.mu
    auto params = msg.find("params");
    if (params == msg.end() || !params->is_object() || !params->contains("datarefs") ||
        !(*params)["datarefs"].is_array())
      return FakeRefusal{400, "invalid_params", "\"params\" has no \"datarefs\" array"};
    struct Write {
      FakeXPlane::Impl::Dataref* d;
      const json* value;
      std::optional<uint64_t> index;
    };
    std::vector<Write> writes;
    for (const auto& e : (*params)["datarefs"]) {
      if (!e.is_object() || !e.contains("id") || !e["id"].is_number_unsigned())
        return FakeRefusal{400, "invalid_dataref_id", "An entry has no dataref id"};
      auto id = e["id"].get<uint64_t>();
      auto it = impl_.dataref_names.find(id);
      if (it == impl_.dataref_names.end())
        return FakeRefusal{400, "invalid_dataref_id", "There is no dataref with id " + std::to_string(id)};
      auto& d = impl_.datarefs[it->second];
      std::optional<uint64_t> index;
      if (e.contains("index")) {
        if (!e["index"].is_number_unsigned())
          return FakeRefusal{400, "index_out_of_range", "The index is no array index"};
        index = e["index"].get<uint64_t>();
      }
      static const json kMissing;
      const json& value = e.contains("value") ? e["value"] : kMissing;
      if (auto refusal = FakeXPlane::Impl::write_refusal(it->second, d, value, index)) return refusal;
      writes.push_back({&d, &value, index});
    }
    for (const auto& w : writes) FakeXPlane::Impl::apply_write(*w.d, *w.value, w.index);
    return std::nullopt;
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
