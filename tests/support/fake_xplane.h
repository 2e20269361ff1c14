#pragma once
// A fake X-Plane on loopback: web API (HTTP + WebSocket), UDP (RREF, CMND,
// DREF) and a BECN beacon sender, with a scripted dataref table and a log of
// every request, frame and datagram. Written from the protocol, not from the
// simulator: just enough of it to exercise the program's link and output.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wait_until.h"

namespace talvor::test {

// The pilot's head view (the six sim/graphics/view/pilots_head_* datarefs)
// in X-Plane's units: metres from the aircraft's reference point (x right,
// y up, z aft) and degrees.
struct FakeHeadView {
  double x = 0, y = 0, z = 0;
  double heading = 0, pitch = 0, roll = 0;
};

// A small aircraft's eye point, left seat: X-Plane never reports an all-zero
// cockpit view, and a client rightly takes one for no view at all.
inline constexpr FakeHeadView kFakeDefaultHead{-0.25, 0.55, -0.8, 0, 0, 0};

// "X,Y,Z" or "X,Y,Z,HEADING,PITCH,ROLL": finite numbers that fit a float,
// nothing else (no blanks, no empty fields); none when malformed.
std::optional<FakeHeadView> fake_parse_head(std::string_view text);

struct FakeXPlaneOptions {
  // Address the web API listens on ("127.0.0.1" or "::1"); port 0 = ephemeral.
  std::string http_host = "127.0.0.1";
  uint16_t http_port = 0;
  // Address of the UDP interface ("127.0.0.1", "::1" or "0.0.0.0").
  std::string udp_host = "127.0.0.1";
  uint16_t udp_port = 0;
  // Like X-Plane, send UDP replies from a second socket (another port).
  bool reply_from_other_port = false;
  // Start without the web API or without UDP.
  bool http = true;
  bool udp = true;
  // Small socket buffers (128 KiB) on accepted connections, so a client
  // that never reads the WebSocket replies stalls the fake soon.
  bool small_ws_buffers = false;
  // With udp_host "0.0.0.0": ignore datagrams whose sender is not an address
  // of this machine, so the UDP interface answers only local clients.
  bool local_senders_only = false;
  // The view the pilot's head datarefs start from.
  FakeHeadView head = kFakeDefaultHead;
};

// A dataref's value type as the web API names it ("value_type").
enum class FakeValueType { Float, Double, Int, IntArray, FloatArray, Data };
const char* fake_value_type_name(FakeValueType type);

struct FakeHttpRequest {
  std::string method;
  std::string target;        // path and query as sent
  std::string content_type;  // empty when none
  std::string accept;
  std::string body;
};

struct FakeUdpPacket {
  std::string kind;     // "RREF", "CMND", "DREF" or "?"
  std::string payload;  // the datagram bytes
  std::string from;     // sender address text
  // Decoded fields (where the kind has them).
  int32_t frequency = 0;
  int32_t index = 0;
  float value = 0;
  std::string name;  // dataref or command
};

// A BECN datagram's fields, in wire order.
struct FakeBeacon {
  uint8_t major = 1;
  uint8_t minor = 2;
  int32_t host_id = 1;  // 1 X-Plane, 2 PlaneMaker
  int32_t version = 120104;
  uint32_t role = 1;  // 1 master, 2 external visual, 3 IOS
  uint16_t port = 49000;
  std::string computer_name = "fake-sim";
  uint16_t raknet_port = 49010;
};

// Standard padded Base64, as the web API sends byte data.
std::string fake_base64_encode(const std::string& bytes);

// The beacon datagram bytes for `b` ("BECN\0" + packed struct).
std::string fake_becn_bytes(const FakeBeacon& b);

// Sends one beacon datagram to 239.255.1.1:port with TTL 0, so it never
// leaves this machine: over the loopback interface by default, or over the
// system's default multicast interface with "0.0.0.0" (what a listener joined
// on its default interface hears). Returns an error text or empty.
std::string fake_send_beacon_multicast(const std::string& bytes, uint16_t port = 49707,
                                       const std::string& interface_address = "127.0.0.1");

class FakeXPlane {
 public:
  explicit FakeXPlane(FakeXPlaneOptions options = {});
  ~FakeXPlane();
  FakeXPlane(const FakeXPlane&) = delete;
  FakeXPlane& operator=(const FakeXPlane&) = delete;

  // Empty when both listeners started; otherwise why not.
  const std::string& start_error() const;

  uint16_t http_port() const;
  uint16_t udp_port() const;
  uint16_t udp_reply_port() const;  // the port replies leave from

  // Stops every listener and closes every connection (idempotent).
  void stop();

  // Dataref table. Ids are 64-bit and above 2^32, like X-Plane's. Values are
  // JSON: a number, an array of numbers, or a Base64 string for byte data.
  // Writes through the web API and UDP are checked against the value type
  // and the writable flag, as X-Plane checks them. Without a type, the value
  // gives it (a whole number int, other numbers float, an array int_array or
  // float_array, a string data) and the dataref is writable.
  uint64_t add_dataref(const std::string& name, nlohmann::json value);
  uint64_t add_dataref(const std::string& name, nlohmann::json value, FakeValueType type, bool writable);
  void set_writable(const std::string& name, bool writable);
  // Scripting: sets any value, whatever the type and the writable flag.
  void set_value(const std::string& name, nlohmann::json value);
  nlohmann::json value(const std::string& name) const;
  std::optional<uint64_t> dataref_id(const std::string& name) const;
  // Writes to this dataref are accepted but the value stays (a plug-in that
  // puts it back).
  void set_turn_back(const std::string& name, bool on);

  uint64_t add_command(const std::string& name, const std::string& description = "");
  std::optional<uint64_t> command_id(const std::string& name) const;
  // Activations of this command answer `status` with {"error_message": message}.
  void refuse_command(const std::string& name, int status, const std::string& message);
  std::vector<std::string> commands_run() const;  // by name, HTTP and UDP

  // Web API scripting.
  void set_capabilities(std::string body);  // raw body of /api/capabilities
  // Every request whose target starts with `prefix` answers `status` + body.
  void set_http_error(const std::string& prefix, int status, std::string body);
  void clear_http_errors();
  void set_http_delay(std::chrono::milliseconds delay);

  // UDP scripting: with the network off every datagram is logged but not
  // acted on (X-Plane's "accept incoming connections" switched off).
  void set_network_off(bool off);
  // Extra datagram from another loopback address to a client port (tests of
  // the sender check). Returns an error text or empty.
  std::string send_udp_from(const std::string& from_ip, const std::string& to_ip, uint16_t to_port,
                            const std::string& bytes);

  // Logs.
  std::vector<FakeHttpRequest> http_log() const;
  std::vector<std::string> ws_frames() const;
  std::vector<std::string> ws_replies() const;  // the "result" messages sent
  std::vector<FakeUdpPacket> udp_log() const;
  size_t ws_frame_count() const;  // cheap, for waiting on many frames
  size_t ws_connections() const;
  void clear_logs();

  // Waits (up to `deadline`) until `pred` holds on this fake; true when it did.
  template <class Pred>
  bool wait_for(Pred pred, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
    return wait_until(pred, deadline);
  }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvor::test
