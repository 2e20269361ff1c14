#include "tracking/capture_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace talvor {

namespace {

constexpr double kWantedRate = 30.0;

// Exact comparison of two frame rates: <0, 0, >0.
int rate_cmp(const CameraMode& a, const CameraMode& b) {
  const std::uint64_t lhs = a.interval_num ? static_cast<std::uint64_t>(a.interval_den) * b.interval_num : 0;
  const std::uint64_t rhs = b.interval_num ? static_cast<std::uint64_t>(b.interval_den) * a.interval_num : 0;
  if (!a.interval_num && !b.interval_num) return 0;
  if (!a.interval_num) return -1;
  if (!b.interval_num) return 1;
  return lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
}

std::uint64_t area(const CameraMode& m) { return static_cast<std::uint64_t>(m.width) * m.height; }

std::size_t preference(PixelFormat f, std::span<const PixelFormat> decodable) {
  return static_cast<std::size_t>(std::find(decodable.begin(), decodable.end(), f) - decodable.begin());
}

std::uint64_t size_distance(const CameraMode& m, std::uint32_t w, std::uint32_t h) {
  return static_cast<std::uint64_t>(std::llabs(static_cast<long long>(m.width) - w)) +
         static_cast<std::uint64_t>(std::llabs(static_cast<long long>(m.height) - h));
}

}  // namespace

std::string CaptureRequest::describe() const {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  switch (kind) {
    case Kind::Closest:
      return std::string(pixel_format_name(format)) + " near " + size + " at 30 fps";
    case Kind::HighestRate:
      return "the highest frame rate";
    case Kind::ExactHighestRate:
      return size + " at its highest frame rate";
  }
  return {};
}

FrameSize capture_size(std::uint32_t resolution_code) {
  return resolution_code == 1 ? FrameSize{640, 480} : FrameSize{1280, 720};
}

std::vector<CaptureRequest> capture_candidates(std::uint32_t resolution_code) {
  const FrameSize s = capture_size(resolution_code);
  using K = CaptureRequest::Kind;
  return {
      {K::Closest, PixelFormat::Mjpeg, s.width, s.height},
      {K::Closest, PixelFormat::Yuyv, 640, 480},
      {K::Closest, PixelFormat::Mjpeg, 640, 480},
      {K::HighestRate, PixelFormat::Mjpeg, 0, 0},
      {K::ExactHighestRate, PixelFormat::Mjpeg, s.width, s.height},
  };
}

std::vector<CaptureRequest> preview_requests() {
  using K = CaptureRequest::Kind;
  return {
      {K::Closest, PixelFormat::Mjpeg, 640, 480},
      {K::Closest, PixelFormat::Yuyv, 640, 480},
      {K::HighestRate, PixelFormat::Mjpeg, 0, 0},
  };
}

std::optional<CameraMode> choose_mode(std::span<const CameraMode> modes, const CaptureRequest& request,
                                      std::span<const PixelFormat> decodable) {
  std::vector<CameraMode> usable;
  for (const CameraMode& m : modes) {
    if (m.width == 0 || m.height == 0) continue;
    if (preference(m.format, decodable) == decodable.size()) continue;
    if (request.kind == CaptureRequest::Kind::Closest && m.format != request.format) continue;
    if (request.kind == CaptureRequest::Kind::ExactHighestRate &&
        (m.width != request.width || m.height != request.height))
      continue;
    usable.push_back(m);
  }
  if (usable.empty()) return std::nullopt;

  // "a is better than b"; the first of equals in the camera's order wins.
  auto better = [&](const CameraMode& a, const CameraMode& b) -> bool {
    switch (request.kind) {
      case CaptureRequest::Kind::Closest: {
        const auto da = size_distance(a, request.width, request.height);
        const auto db = size_distance(b, request.width, request.height);
        if (da != db) return da < db;
        if (area(a) != area(b)) return area(a) > area(b);
        const double ra = std::abs(a.fps() - kWantedRate), rb = std::abs(b.fps() - kWantedRate);
        if (ra != rb) return ra < rb;
        return rate_cmp(a, b) > 0;
      }
      case CaptureRequest::Kind::HighestRate:
        if (int c = rate_cmp(a, b); c != 0) return c > 0;
        if (area(a) != area(b)) return area(a) > area(b);
        return preference(a.format, decodable) < preference(b.format, decodable);
      case CaptureRequest::Kind::ExactHighestRate:
        if (int c = rate_cmp(a, b); c != 0) return c > 0;
        return preference(a.format, decodable) < preference(b.format, decodable);
    }
    return false;
  };
  CameraMode best = usable.front();
  for (const CameraMode& m : usable) {
    if (better(m, best)) best = m;
  }
  return best;
}

}  // namespace talvor
