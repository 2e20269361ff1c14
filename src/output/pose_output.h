#pragma once
// The end of the main road: each view pose goes to exactly one target (the
// TrackIR block, V-Ereduv's offsets or the pilot's-head datarefs), over UDP
// DREF packets or one "dataref_set_values" WebSocket message. Everything here
// runs on the tracker thread with the OutputContext it owns.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "output/trackir_port.h"
#include "tracking/types.h"
#include "xplane/link.h"
#include "xplane/ws_client.h"

namespace talvor {

// The low byte of the output mode setting, written by the UI thread: 1 is
// TrackIR, anything else X-Plane.
std::atomic<uint8_t>& output_mode_mirror();

inline const std::array<const char*, 6> kPilotsHeadDatarefs = {
    "sim/graphics/view/pilots_head_psi", "sim/graphics/view/pilots_head_the", "sim/graphics/view/pilots_head_phi",
    "sim/graphics/view/pilots_head_x",   "sim/graphics/view/pilots_head_y",   "sim/graphics/view/pilots_head_z"};

inline const std::array<const char*, 7> kXcameraDatarefs = {
    "SRS/V-Ereduv/integration/headtracking_present",
    "SRS/V-Ereduv/integration/headtracking_heading_offset",
    "SRS/V-Ereduv/integration/headtracking_pitch_offset",
    "SRS/V-Ereduv/integration/headtracking_roll_offset",
    "SRS/V-Ereduv/integration/headtracking_x_offset",
    "SRS/V-Ereduv/integration/headtracking_y_offset",
    "SRS/V-Ereduv/integration/headtracking_z_offset"};

struct OutputOptions {
  Millis http_timeout{1500};
  Millis ws_retry{2000};
  WsClientOptions ws;
  Millis pilots_head_udp_timeout{400};
  Millis verify_wait{400};
  Millis verify_udp_timeout{600};
  std::function<SteadyClock::time_point()> clock = [] { return SteadyClock::now(); };
};

struct OutputContext {
  OutputContext(XPlaneLink link, std::shared_ptr<TrackirBlockPort> trackir, OutputOptions options = {});

  std::optional<std::array<uint64_t, 6>> pilots_head_ids;
  std::optional<std::array<uint64_t, 7>> xcamera_ids;
  std::unique_ptr<WsClient> websocket;
  SteadyClock::time_point next_connect_attempt;
  XPlaneLink link;
  uint64_t request_counter = 0;
  uint64_t generation_seen = 0;
  // The TrackIR block slot and the last recentre count seen; the same object
  // serves the tracker's TrackIR port.
  std::shared_ptr<TrackirBlockPort> trackir;
  bool xcamera_active = false;
  // The id caches were dropped because X-Plane refused a message: the next
  // V-Ereduv lookup that finds its ids leaves the refusal text in place.
  bool relookup_after_refusal = false;
  OutputOptions options;
};

void output_send_pose(OutputContext& ctx, const ViewPose& pose);
void send_pilots_head(OutputContext& ctx, const ViewPose& pose);
std::optional<ViewPose> read_pilots_head(OutputContext& ctx);
std::optional<std::array<uint64_t, 6>> pilots_head_dataref_ids(OutputContext& ctx);
void send_dataref_values_ws(OutputContext& ctx, const std::vector<uint64_t>& ids, const std::vector<float>& values);

// The entries of a "dataref_set_values" message, one per (id, value) pair.
nlohmann::json ws_dataref_entry_build(const std::vector<uint64_t>& ids, const std::vector<float>& values);
// The message text: compact, keys in byte order, each f32 widened to f64 in
// its shortest round-trip form (whole numbers keep ".0"). None when a value
// is not finite: the simulator refuses null.
std::optional<std::string> ws_dataref_message(const std::vector<uint64_t>& ids, const std::vector<float>& values,
                                              uint64_t req_id);

// The output status line for X-Plane's first refusal on a connection.
std::string ws_refusal_text(const WsRefusal& refusal);

// Six values in pose order.
std::array<float, 6> pose_values(const ViewPose& pose);
bool pose_is_finite(const ViewPose& pose);

// Shared by both id caches: after a generation change both go and the
// WebSocket is dropped. Returns the ids of `names`, looked up in order.
template <size_t N>
std::optional<std::array<uint64_t, N>> output_lookup_ids(OutputContext& ctx,
                                                         std::optional<std::array<uint64_t, N>>& cache,
                                                         const std::array<const char*, N>& names,
                                                         bool* asked = nullptr);

}  // namespace talvor
