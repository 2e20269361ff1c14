#include "xplane/probe.h"

#include <cstdio>

#include "xplane/http_client.h"

namespace talvor {

LinkProbe::LinkProbe(XPlaneLink link, LinkStatusSink sink, ProbeOptions options)
    : link_(std::move(link)), sink_(std::move(sink)), opt_(std::move(options)), ctx_(sim_context_new(link_)) {
  started_ = opt_.clock();
}

std::string LinkProbe::clock_text() const {
  auto t = std::chrono::duration_cast<std::chrono::seconds>(opt_.clock() - started_).count();
  if (t < 0) t = 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(t / 3600),
                static_cast<long long>((t / 60) % 60), static_cast<long long>(t % 60));
  return buf;
}

bool LinkProbe::web_attempt(const Endpoint& e, const HttpClient& client, std::string& s, std::string& transport,
                            std::string& version) {
  const std::string path = ":" + e.port + "/api/capabilities";
  auto reply = client.get_ok("http://" + e.host + path);
  std::string host = e.host;
  if (!reply.ok() && e.host == "127.0.0.1") {
    for (const char* fallback : {"localhost", "[::1]"}) {
      auto r = client.get_ok(std::string("http://") + fallback + path);
      if (r.ok()) {
        host = fallback;
        xplane_link_set_address(link_, host, e.port);
        reply = std::move(r);
        break;
      }
    }
  }
  if (!reply.ok()) {
    s = "Web API not reachable at " + e.host + ":" + e.port + " (" + reply.error() + ")";
    return false;
  }
  if (auto v = capabilities_api_version(reply->body)) link_.api_version->set(*v);
  version = capabilities_sim_version(reply->body);
  s = "Web API " + link_.api_version->get() + " reachable at " + host + ":" + e.port;
  link_.udp_active->store(false);
  transport = "Web API at " + e.host + ":" + e.port;
  return true;
}

bool LinkProbe::udp_attempt(const Endpoint& e, ConnectionMode mode, std::string& s, std::string& transport,
                            std::string& version) {
  auto udp = xplane_udp_link(link_);
  if (!udp) {
    s += "; UDP target " + e.host + " could not be resolved";
    return false;
  }
  bool was_active = link_.udp_active->load();
  if (!udp_wait_for_answer(*udp, opt_.answer_timeout)) {
    if (mode == ConnectionMode::Udp) {
      s = "No answer over UDP from " + udp->target_text() +
          ". In X-Plane, Settings > Network, turn on Accept incoming connections";
    } else {
      if (mode == ConnectionMode::Auto) link_.udp_active->store(false);
      s += "; no UDP answer from " + udp->target_text() + " either";
    }
    return false;
  }
  if (!(was_active && previous_ == Reach::Yes)) udp_link_reset(*udp);
  link_.udp_active->store(true);
  auto v = udp_read_dataref(*udp, "sim/version/xplane_internal_version", opt_.version_timeout);
  if (v.found) {
    version = xplane_version_text(v.value);
  } else if (auto b = link_.beacon->get()) {
    version = xplane_version_text(static_cast<float>(b->version));
  } else {
    version.clear();
  }
  s = "UDP reachable at " + udp->target_text();
  auto again = xplane_udp_link(link_);
  transport = again ? "UDP at " + again->target_text() : "UDP";
  return true;
}

std::optional<std::string> LinkProbe::read_aircraft_name() {
  if (link_.udp_active->load()) {
    if (auto udp = xplane_udp_link(link_))
      return udp_read_dataref_bytes(*udp, "sim/aircraft/view/acf_ui_name", opt_.aircraft_name_bytes);
  }
  auto value = xplane_read_dataref(*ctx_, "sim/aircraft/view/acf_ui_name");
  if (!value) return std::nullopt;
  return aircraft_name_from_value(*value);
}

bool LinkProbe::read_xcamera(const HttpClient& client) {
  if (link_.udp_active->load()) {
    if (auto udp = xplane_udp_link(link_)) {
      auto v = udp_read_dataref(*udp, kXcameraEnabledDataref, opt_.xcamera_timeout);
      return v.found && v.value != 0;
    }
  }
  std::string base = xplane_api_base_url(link_);
  if (!xcamera_id_) {
    auto r = client.get_ok(base + "/datarefs?filter[name]=" + kXcameraEnabledDataref + "&fields=id,name");
    if (!r.ok()) return false;
    xcamera_id_ = lookup_reply_id(r->body);
    if (!xcamera_id_) return false;
  }
  auto r = client.get_ok(base + "/datarefs/" + std::to_string(*xcamera_id_) + "/value");
  std::optional<nlohmann::json> data;
  if (r.ok()) data = value_reply_data(r->body);
  if (!data) {
    xcamera_id_.reset();
    return false;
  }
  auto n = json_number(*data);
  return n && *n != 0;
}

LinkStatus LinkProbe::pass() {
  Endpoint e = xplane_endpoint_snapshot(link_);
  // An unknown mode byte stays itself: it tries the web API first like Auto,
  // but takes no UDP shortcut and leaves udp_active alone.
  auto mode = static_cast<ConnectionMode>(link_.mode->load());
  auto client = std::make_unique<HttpClient>(opt_.http_timeout);

  bool udp_first = mode == ConnectionMode::Udp ||
                   (mode == ConnectionMode::Auto && previous_ == Reach::Yes && link_.udp_active->load());
  std::string s, transport, version;
  bool reachable = false;
  bool over_udp = false;
  if (!udp_first) {
    reachable = web_attempt(e, *client, s, transport, version);
    if (!reachable && mode != ConnectionMode::WebApi) {
      reachable = over_udp = udp_attempt(e, mode, s, transport, version);
    }
  } else {
    reachable = over_udp = udp_attempt(e, mode, s, transport, version);
  }
  if (over_udp) client = std::make_unique<HttpClient>(opt_.udp_http_timeout);

  Reach now_reach = reachable ? Reach::Yes : Reach::No;
  bool reach_changed = now_reach != previous_;
  if (reach_changed) {
    link_.generation->fetch_add(1);
    last_aircraft_.reset();
    xcamera_id_.reset();
  }

  LinkStatus st;
  if (reachable) {
    auto name = read_aircraft_name();
    if (name && !name->empty() && name != last_aircraft_) {
      st.aircraft_name = *name;
      last_aircraft_ = *name;
    }
  }
  bool xcam = reachable && read_xcamera(*client);
  bool xcam_before = link_.xcamera_detected->exchange(xcam);

  std::string clock = clock_text();
  st.log_chunk = clock + ": " + s + "\n";
  bool changed = reach_changed;
  if (xcam != xcam_before) {
    st.log_chunk += clock + ": V-Ereduv " +
                    std::string(xcam ? "detected: head tracking now drives its offsets" : "not detected") + "\n";
    changed = true;
  }
  std::string out = link_.output_status->get();
  if (!out.empty() && out != last_output_status_) {
    st.log_chunk += clock + ": " + out + "\n";
    last_output_status_ = out;
    changed = true;
  }
  st.transport_text = transport;
  st.version = version;
  st.reachable = reachable;
  st.xcamera_detected = xcam;
  st.log_changed = changed;
  previous_ = now_reach;
  if (sink_) sink_(st);
  return st;
}

void LinkProbe::wait() {
  std::unique_lock lock(link_.reconnect->mu);
  if (!link_.reconnect->requested) link_.reconnect->cv.wait_for(lock, opt_.wait);
  link_.reconnect->requested = false;
}

void LinkProbe::run() {
  for (;;) {
    pass();
    wait();
  }
}

void xplane_link_thread(XPlaneLink link, LinkStatusSink sink, ProbeOptions options) {
  LinkProbe probe(std::move(link), std::move(sink), std::move(options));
  probe.run();
}

}  // namespace talvor
