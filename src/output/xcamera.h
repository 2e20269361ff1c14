#pragma once
// V-Ereduv: its integration datarefs' ids, switching its head tracking on and
// off, and a short check thread that reports whether V-Ereduv kept the switch.
#include <array>
#include <optional>
#include <string>

#include "output/pose_output.h"

namespace talvor {

std::optional<std::array<uint64_t, 7>> xcamera_dataref_ids(OutputContext& ctx);
// The caller sets ctx.xcamera_active afterwards.
void xcamera_set_head_tracking(OutputContext& ctx, bool on);

// The check texts (shared by both checks); `webapi` picks the switch-on text.
std::string xcamera_check_text(std::optional<float> read_back, float written, bool on, bool webapi);
// Shortest decimal that reads back as the same f32; whole numbers without ".0".
std::string f32_short_text(float v);

struct XcameraCheckOptions {
  Millis wait{400};
  Millis udp_timeout{600};
  Millis http_timeout{1500};
};
void xcamera_verify_udp_thread(UdpLinkPtr udp, XPlaneLink link, float written, bool on, XcameraCheckOptions o);
void xcamera_set_present_webapi_thread(std::string base, XPlaneLink link, uint64_t id, float written, bool on,
                                       XcameraCheckOptions o);

}  // namespace talvor
