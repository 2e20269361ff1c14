#pragma once
// The link thread: finds X-Plane over the web API and/or UDP, keeps the link
// cells true, and posts one LinkStatus per pass.
#include <functional>

#include "xplane/http_client.h"
#include "xplane/web_api.h"

namespace talvor {

struct ProbeOptions {
  Millis wait{2000};             // between passes, unless a reconnect is asked
  Millis http_timeout{3000};     // the pass's web API requests
  Millis udp_http_timeout{100};  // the V-Ereduv fallback once reached over UDP
  Millis answer_timeout{1200};
  Millis version_timeout{400};
  Millis xcamera_timeout{300};
  int aircraft_name_bytes = 40;
  std::function<SteadyClock::time_point()> clock = [] { return SteadyClock::now(); };
};

using LinkStatusSink = std::function<void(LinkStatus)>;

inline constexpr const char* kXcameraEnabledDataref = "SRS/V-Ereduv/integration/V-Ereduv_enabled";

class LinkProbe {
 public:
  LinkProbe(XPlaneLink link, LinkStatusSink sink, ProbeOptions options = {});

  // One probe pass; the status is also handed to the sink.
  LinkStatus pass();
  // The wait between passes: up to `wait`, or until a reconnect is asked.
  void wait();
  // Passes and waits for ever.
  [[noreturn]] void run();

 private:
  enum class Reach { None, Yes, No };
  bool web_attempt(const Endpoint& e, const HttpClient& client, std::string& s, std::string& transport,
                   std::string& version);
  bool udp_attempt(const Endpoint& e, ConnectionMode mode, std::string& s, std::string& transport,
                   std::string& version);
  std::optional<std::string> read_aircraft_name();
  bool read_xcamera(const HttpClient& client);
  std::string clock_text() const;

  XPlaneLink link_;
  LinkStatusSink sink_;
  ProbeOptions opt_;
  SimContextPtr ctx_;
  SteadyClock::time_point started_;
  Reach previous_ = Reach::None;
  std::optional<std::string> last_aircraft_;
  std::string last_output_status_;
  std::optional<uint64_t> xcamera_id_;
};

// The link thread's body: never returns.
[[noreturn]] void xplane_link_thread(XPlaneLink link, LinkStatusSink sink, ProbeOptions options = {});

}  // namespace talvor
