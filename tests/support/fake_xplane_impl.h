#pragma once
// Internals of FakeXPlane shared by its HTTP/WebSocket part (Beast, in its own
// file because it compiles slowly) and its UDP part.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <tuple>

#include "fake_xplane.h"

namespace talvor::test {

struct FakeServer {
  virtual ~FakeServer() = default;
  virtual void stop() = 0;
  virtual uint16_t port() const = 0;
  virtual uint16_t reply_port() const { return port(); }
};

// A write the simulator refuses: HTTP status, "error_code", "error_message".
struct FakeRefusal {
  unsigned status = 400;
  std::string code;
  std::string message;
};

struct FakeXPlane::Impl {
  FakeXPlaneOptions opt;
  std::string start_error;

  mutable std::mutex mu;
  struct Dataref {
    uint64_t id = 0;
    nlohmann::json value;
    FakeValueType type = FakeValueType::Float;
    bool writable = true;
    bool turn_back = false;
  };
  std::map<std::string, Dataref> datarefs;
  std::map<uint64_t, std::string> dataref_names;
  struct Command {
    uint64_t id = 0;
    std::string description;
    int refuse_status = 0;
    std::string refuse_message;
  };
  std::map<std::string, Command> commands;
  std::map<uint64_t, std::string> command_names;
  uint64_t next_id = (uint64_t{1} << 32) + 1000;
  std::string capabilities;
  std::vector<std::tuple<std::string, int, std::string>> http_errors;
  std::chrono::milliseconds delay{0};
  bool network_off = false;

  std::vector<FakeHttpRequest> http_log;
  std::vector<std::string> ws_frames;
  std::vector<std::string> ws_replies;
  std::vector<FakeUdpPacket> udp_log;
  std::vector<std::string> commands_run;
  size_t ws_connections = 0;

  std::atomic<bool> stopping{false};
  std::condition_variable stop_cv;  // wakes delayed replies at stop

  std::unique_ptr<FakeServer> http;
  std::unique_ptr<FakeServer> udp;

  // Under `mu`: why X-Plane refuses element `index` of dataref `name`.
  static std::optional<FakeRefusal> index_refusal(const std::string& name, const Dataref& d, uint64_t index);
  // Under `mu`: why X-Plane refuses writing `v` to dataref `name` (to element
  // `index` when given); none when the write may go ahead.
  static std::optional<FakeRefusal> write_refusal(const std::string& name, const Dataref& d,
                                                  const nlohmann::json& v, std::optional<uint64_t> index);
  // Under `mu`: stores a write that passed the check, converted to the
  // dataref's value type; a turned-back dataref keeps its value.
  static void apply_write(Dataref& d, const nlohmann::json& v, std::optional<uint64_t> index);
  // Under `mu`: a DREF write of a name or "name[i]"; unknown names, read-only
  // datarefs and byte data are ignored, as X-Plane ignores them.
  void udp_write_locked(const std::string& name, double v);
  // Under `mu`: the numeric value of a name or "name[i]" (byte arrays held as
  // Base64 give their bytes); none for an unknown name.
  std::optional<double> number_locked(const std::string& name) const;
  // Sleeps the scripted delay unless stopping.
  void delay_reply();
};

std::unique_ptr<FakeServer> fake_http_start(FakeXPlane::Impl& impl, std::string& error);
std::unique_ptr<FakeServer> fake_udp_start(FakeXPlane::Impl& impl, std::string& error);

std::string fake_base64_encode(const std::string& bytes);
std::optional<std::string> fake_base64_decode(const std::string& text);

}  // namespace talvor::test
