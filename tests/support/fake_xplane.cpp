#include "fake_xplane.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

#include "fake_xplane_impl.h"

namespace talvor::test {

using nlohmann::json;

namespace {

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// "name[12]" -> ("name", 12); a plain name -> (name, -1).
std::pair<std::string, long> split_element(const std::string& name) {
  if (name.empty() || name.back() != ']') return {name, -1};
  auto open = name.rfind('[');
  if (open == std::string::npos || open + 2 > name.size() - 1) return {name, -1};
  long i = 0;
  for (size_t k = open + 1; k + 1 < name.size(); ++k) {
    if (name[k] < '0' || name[k] > '9') return {name, -1};
    i = i * 10 + (name[k] - '0');
    if (i > 1000000) return {name, -1};
  }
  return {name.substr(0, open), i};
}

}  // namespace

std::string fake_base64_encode(const std::string& in) {
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    out += kB64[n >> 18];
    out += kB64[(n >> 12) & 63];
    out += kB64[(n >> 6) & 63];
    out += kB64[n & 63];
  }
  if (i + 1 == in.size()) {
    uint32_t n = uint8_t(in[i]) << 16;
    out += kB64[n >> 18];
    out += kB64[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += kB64[n >> 18];
    out += kB64[(n >> 12) & 63];
    out += kB64[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> fake_base64_decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  size_t pad = 0;
  for (char c : text) {
    if (c == '=') {
      ++pad;
      continue;
    }
    if (pad) return std::nullopt;
    const char* p = std::strchr(kB64, c);
    if (!p || !c) return std::nullopt;
    acc = (acc << 6) | uint32_t(p - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xff);
    }
  }
  return out;
}

const char* fake_value_type_name(FakeValueType type) {
  switch (type) {
    case FakeValueType::Float: return "float";
    case FakeValueType::Double: return "double";
    case FakeValueType::Int: return "int";
    case FakeValueType::IntArray: return "int_array";
    case FakeValueType::FloatArray: return "float_array";
    case FakeValueType::Data: return "data";
  }
  return "float";
}

namespace {

FakeValueType type_of_value(const json& v) {
  if (v.is_number_integer()) return FakeValueType::Int;
  if (v.is_string()) return FakeValueType::Data;
  if (v.is_array()) {
    for (const auto& e : v)
      if (!e.is_number_integer()) return FakeValueType::FloatArray;
    return v.empty() ? FakeValueType::FloatArray : FakeValueType::IntArray;
  }
  return FakeValueType::Float;
}

bool is_array_type(FakeValueType t) { return t == FakeValueType::IntArray || t == FakeValueType::FloatArray; }

// One number as the dataref stores it: ints truncate, floats round to f32.
json stored_number(FakeValueType t, const json& v) {
  double d = v.get<double>();
  switch (t) {
    case FakeValueType::Int:
    case FakeValueType::IntArray:
      return json(int64_t(std::clamp(std::trunc(d), double(INT32_MIN), double(INT32_MAX))));
    case FakeValueType::Float:
    case FakeValueType::FloatArray:
      return json(double(float(std::clamp(d, -double(FLT_MAX), double(FLT_MAX)))));
    default:
      return json(d);
  }
}

FakeRefusal refused(unsigned status, std::string code, std::string message) {
  return {status, std::move(code), std::move(message)};
}

}  // namespace

std::optional<FakeRefusal> FakeXPlane::Impl::index_refusal(const std::string& name, const Dataref& d,
                                                            uint64_t index) {
  if (!is_array_type(d.type)) return refused(400, "not_an_array", "Dataref " + name + " is no array");
  if (!d.value.is_array() || index >= d.value.size())
    return refused(400, "index_out_of_range", "Index " + std::to_string(index) + " is beyond the end of " + name);
  return std::nullopt;
}

std::optional<FakeRefusal> FakeXPlane::Impl::write_refusal(const std::string& name, const Dataref& d, const json& v,
                                                            std::optional<uint64_t> index) {
  if (!d.writable) return refused(403, "dataref_is_readonly", "Dataref " + name + " is read-only");
  if (index) {
    if (auto refusal = index_refusal(name, d, *index)) return refusal;
    if (!v.is_number()) return refused(400, "incompatible_data", "An element of " + name + " takes a number");
    return std::nullopt;
  }
  bool fits = false;
  if (is_array_type(d.type)) {
    fits = v.is_array() && d.value.is_array() && v.size() == d.value.size();
    for (const auto& e : v)
      if (fits && !e.is_number()) fits = false;
  } else if (d.type == FakeValueType::Data) {
    fits = v.is_string();
  } else {
    fits = v.is_number();
  }
  if (!fits)
    return refused(400, "incompatible_data",
                   "The data does not fit " + name + " of type " + fake_value_type_name(d.type));
  return std::nullopt;
}

void FakeXPlane::Impl::apply_write(Dataref& d, const json& v, std::optional<uint64_t> index) {
  if (d.turn_back) return;
  if (index) {
    d.value[*index] = stored_number(d.type, v);
  } else if (is_array_type(d.type)) {
    json arr = json::array();
    for (const auto& e : v) arr.push_back(stored_number(d.type, e));
    d.value = std::move(arr);
  } else if (d.type == FakeValueType::Data) {
    d.value = v;
  } else {
    d.value = stored_number(d.type, v);
  }
}

void FakeXPlane::Impl::udp_write_locked(const std::string& name, double v) {
  auto [base, i] = split_element(name);
  auto it = datarefs.find(name);
  std::optional<uint64_t> index;
  if (it == datarefs.end() && i >= 0) {
    it = datarefs.find(base);
    index = uint64_t(i);
  }
  if (it == datarefs.end() || it->second.type == FakeValueType::Data) return;
  if (!index && is_array_type(it->second.type)) return;
  json value(v);
  if (write_refusal(it->first, it->second, value, index)) return;
  apply_write(it->second, value, index);
}

std::optional<double> FakeXPlane::Impl::number_locked(const std::string& name) const {
  auto [base, i] = split_element(name);
  auto it = datarefs.find(i < 0 ? name : base);
  if (it == datarefs.end()) {
    it = datarefs.find(name);
    if (it == datarefs.end()) return std::nullopt;
    i = -1;
  }
  const json& v = it->second.value;
  if (v.is_null()) return std::nullopt;  // a dataref that answers nothing
  if (i < 0) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_array() && !v.empty() && v[0].is_number()) return v[0].get<double>();
    return 0.0;
  }
  if (v.is_array()) {
    if (size_t(i) < v.size() && v[size_t(i)].is_number()) return v[size_t(i)].get<double>();
    return 0.0;
  }
  if (v.is_string()) {
    auto bytes = fake_base64_decode(v.get<std::string>());
    if (bytes && size_t(i) < bytes->size()) return double(uint8_t((*bytes)[size_t(i)]));
    return 0.0;
  }
  return 0.0;
}

void FakeXPlane::Impl::delay_reply() {
  std::unique_lock lock(mu);
  if (delay.count() > 0) stop_cv.wait_for(lock, delay, [&] { return stopping.load(); });
}

std::optional<FakeHeadView> fake_parse_head(std::string_view text) {
  std::vector<double> values;
  for (;;) {
    const size_t comma = text.find(',');
    const std::string_view field = text.substr(0, comma);
    double v = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (field.empty() || ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v) ||
        std::fabs(v) > double(FLT_MAX))
      return std::nullopt;
    values.push_back(v);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (values.size() != 3 && values.size() != 6) return std::nullopt;
  values.resize(6, 0.0);
  return FakeHeadView{values[0], values[1], values[2], values[3], values[4], values[5]};
}

FakeXPlane::FakeXPlane(FakeXPlaneOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->opt = std::move(options);
  impl_->capabilities = R"({"api":{"versions":["v1","v2"]},"x-plane":{"version":"12.1.4"}})";
  // Types and writability as X-Plane 12 lists them.
  add_dataref("sim/version/xplane_internal_version", 120104, FakeValueType::Int, false);
  add_dataref("sim/time/framerate_period", 0.025, FakeValueType::Float, false);
  add_dataref("sim/graphics/view/view_is_external", 0, FakeValueType::Int, false);
  add_dataref("sim/aircraft/view/acf_ui_name", fake_base64_encode(std::string("Cessna 172SP") + std::string(238, '\0')),
              FakeValueType::Data, false);  // byte[250]
  const FakeHeadView& h = impl_->opt.head;
  const std::pair<const char*, double> head[] = {{"psi", h.heading}, {"the", h.pitch}, {"phi", h.roll},
                                                 {"x", h.x},         {"y", h.y},       {"z", h.z}};
  for (const auto& [n, v] : head)
    add_dataref(std::string("sim/graphics/view/pilots_head_") + n, stored_number(FakeValueType::Float, v),
                FakeValueType::Float, true);
  add_dataref("sim/joystick/joystick_button_values", json(std::vector<int>(3200, 0)), FakeValueType::IntArray, true);
  add_command("sim/operation/pause_toggle");
  if (impl_->opt.udp) impl_->udp = fake_udp_start(*impl_, impl_->start_error);
  if (impl_->opt.http && impl_->start_error.empty()) impl_->http = fake_http_start(*impl_, impl_->start_error);
}

FakeXPlane::~FakeXPlane() { stop(); }

const std::string& FakeXPlane::start_error() const { return impl_->start_error; }
uint16_t FakeXPlane::http_port() const { return impl_->http ? impl_->http->port() : 0; }
uint16_t FakeXPlane::udp_port() const { return impl_->udp ? impl_->udp->port() : 0; }
uint16_t FakeXPlane::udp_reply_port() const { return impl_->udp ? impl_->udp->reply_port() : 0; }

void FakeXPlane::stop() {
  {
    std::lock_guard lock(impl_->mu);
    impl_->stopping = true;
  }
  impl_->stop_cv.notify_all();
  if (impl_->http) impl_->http->stop();
  if (impl_->udp) impl_->udp->stop();
}

uint64_t FakeXPlane::add_dataref(const std::string& name, json value) {
  FakeValueType type = type_of_value(value);
  return add_dataref(name, std::move(value), type, true);
}

uint64_t FakeXPlane::add_dataref(const std::string& name, json value, FakeValueType type, bool writable) {
  std::lock_guard lock(impl_->mu);
  auto& d = impl_->datarefs[name];
  if (d.id == 0) {
    d.id = impl_->next_id++;
    impl_->dataref_names[d.id] = name;
  }
  d.value = std::move(value);
  d.type = type;
  d.writable = writable;
  return d.id;
}

void FakeXPlane::set_writable(const std::string& name, bool writable) {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->datarefs.find(name);
  if (it != impl_->datarefs.end()) it->second.writable = writable;
}

void FakeXPlane::set_value(const std::string& name, json value) {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->datarefs.find(name);
  if (it != impl_->datarefs.end()) it->second.value = std::move(value);
}

json FakeXPlane::value(const std::string& name) const {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->datarefs.find(name);
  return it == impl_->datarefs.end() ? json() : it->second.value;
}

std::optional<uint64_t> FakeXPlane::dataref_id(const std::string& name) const {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->datarefs.find(name);
  if (it == impl_->datarefs.end()) return std::nullopt;
  return it->second.id;
}

void FakeXPlane::set_turn_back(const std::string& name, bool on) {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->datarefs.find(name);
  if (it != impl_->datarefs.end()) it->second.turn_back = on;
}

uint64_t FakeXPlane::add_command(const std::string& name, const std::string& description) {
  std::lock_guard lock(impl_->mu);
  auto& c = impl_->commands[name];
  if (c.id == 0) {
    c.id = impl_->next_id++;
    impl_->command_names[c.id] = name;
  }
  c.description = description;
  return c.id;
}

std::optional<uint64_t> FakeXPlane::command_id(const std::string& name) const {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->commands.find(name);
  if (it == impl_->commands.end()) return std::nullopt;
  return it->second.id;
}

void FakeXPlane::refuse_command(const std::string& name, int status, const std::string& message) {
  add_command(name);
  std::lock_guard lock(impl_->mu);
  impl_->commands[name].refuse_status = status;
  impl_->commands[name].refuse_message = message;
}

std::vector<std::string> FakeXPlane::commands_run() const {
  std::lock_guard lock(impl_->mu);
  return impl_->commands_run;
}

void FakeXPlane::set_capabilities(std::string body) {
  std::lock_guard lock(impl_->mu);
  impl_->capabilities = std::move(body);
}

void FakeXPlane::set_http_error(const std::string& prefix, int status, std::string body) {
  std::lock_guard lock(impl_->mu);
  impl_->http_errors.emplace_back(prefix, status, std::move(body));
}

void FakeXPlane::clear_http_errors() {
  std::lock_guard lock(impl_->mu);
  impl_->http_errors.clear();
}

void FakeXPlane::set_http_delay(std::chrono::milliseconds delay) {
  std::lock_guard lock(impl_->mu);
  impl_->delay = delay;
}

void FakeXPlane::set_network_off(bool off) {
  std::lock_guard lock(impl_->mu);
  impl_->network_off = off;
}

std::vector<FakeHttpRequest> FakeXPlane::http_log() const {
  std::lock_guard lock(impl_->mu);
  return impl_->http_log;
}

std::vector<std::string> FakeXPlane::ws_frames() const {
  std::lock_guard lock(impl_->mu);
  return impl_->ws_frames;
}

std::vector<FakeUdpPacket> FakeXPlane::udp_log() const {
  std::lock_guard lock(impl_->mu);
  return impl_->udp_log;
}

std::vector<std::string> FakeXPlane::ws_replies() const {
  std::lock_guard lock(impl_->mu);
  return impl_->ws_replies;
}

size_t FakeXPlane::ws_frame_count() const {
  std::lock_guard lock(impl_->mu);
  return impl_->ws_frames.size();
}

size_t FakeXPlane::ws_connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->ws_connections;
}

void FakeXPlane::clear_logs() {
  std::lock_guard lock(impl_->mu);
  impl_->http_log.clear();
  impl_->ws_frames.clear();
  impl_->ws_replies.clear();
  impl_->udp_log.clear();
  impl_->commands_run.clear();
}

std::string fake_becn_bytes(const FakeBeacon& b) {
  std::string out("BECN", 4);
  out += '\0';
  auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  put(&b.major, 1);
  put(&b.minor, 1);
  put(&b.host_id, 4);
  put(&b.version, 4);
  put(&b.role, 4);
  put(&b.port, 2);
  std::string name(500, '\0');
  std::memcpy(name.data(), b.computer_name.data(), std::min<size_t>(b.computer_name.size(), 499));
  out += name;
  put(&b.raknet_port, 2);
  return out;
}

std::string fake_send_beacon_multicast(const std::string& bytes, uint16_t port, const std::string& interface_address) {
  in_addr via{};
  if (::inet_pton(AF_INET, interface_address.c_str(), &via) != 1) return "bad interface address " + interface_address;
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return std::strerror(errno);
  unsigned char ttl = 0, loop = 1;  // TTL 0: looped back to this machine, never sent out
  std::string err;
  if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &via, sizeof via) != 0 ||
      ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0 ||
      ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0) {
    err = std::strerror(errno);
  } else {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "239.255.1.1", &to.sin_addr);
    if (::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
      err = std::strerror(errno);
  }
  ::close(fd);
  return err;
}

}  // namespace talvor::test
