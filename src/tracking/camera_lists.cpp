#include "tracking/camera_lists.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "client/utf8.h"
#include "crash/crash_markers.h"
#include "tracking/camera_capture.h"
#include "tracking/capture_format.h"
#include "tracking/thread_spawn.h"

namespace talvor {

std::vector<CameraEntry> camera_list_devices(CameraSystem& system) {
  auto marker = crash_marker_begin("listing cameras");
  std::vector<CameraEntry> out;
  try {
    auto devices = system.list_devices();
    if (!devices) return out;
    for (std::size_t i = 0; i < devices->size(); ++i) {
      // Names reach the window and the settings as Unicode text: a driver's
      // stray bytes are replaced here, so the name kept there is byte-equal to
      // the listed one.
      out.push_back({utf8_repaired((*devices)[i].name), (*devices)[i].index});
    }
  } catch (...) {
    out.clear();  // a fault inside the capture layer counts as a failed query
  }
  return out;
}

void camera_list_thread_run(CameraSystem& system, std::atomic<bool>& listed, const CameraListSink& sink) {
  auto list = camera_list_devices(system);
  const bool was_listed = listed.exchange(true);
  if (sink) sink(std::move(list), !was_listed);
}

void camera_list_thread(std::shared_ptr<CameraSystem> system, std::shared_ptr<std::atomic<bool>> listed,
                        CameraListSink sink) {
  spawn_detached([system = std::move(system), listed = std::move(listed), sink = std::move(sink)] {
    camera_list_thread_run(*system, *listed, sink);
  });
}

struct CameraRefreshAnswer::Slot {
  std::mutex mu;
  std::condition_variable_any cv;
  std::optional<bool> value;
  bool broken = false;
};

struct CameraRefreshAnswer::Holder {
  explicit Holder(std::shared_ptr<Slot> s) : slot(std::move(s)) {}
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  std::shared_ptr<Slot> slot;
  ~Holder() {
    std::lock_guard lk(slot->mu);
    if (!slot->value) slot->broken = true;
    slot->cv.notify_all();
  }
};

CameraRefreshAnswer::CameraRefreshAnswer(std::shared_ptr<Slot> slot)
    : holder_(std::make_shared<Holder>(std::move(slot))) {}

void CameraRefreshAnswer::send(bool camera_name_empty) const {
  std::lock_guard lk(holder_->slot->mu);
  if (!holder_->slot->value) holder_->slot->value = camera_name_empty;
  holder_->slot->cv.notify_all();
}

void camera_list_refresh_thread_run(CameraSystem& system, const CameraRefreshAsk& ask,
                                    const CameraListRefreshSink& sink, const CameraRefreshTimings& timings,
                                    std::stop_token stop) {
  std::mutex sleep_mu;
  std::condition_variable_any sleep_cv;
  while (!stop.stop_requested()) {
    {
      std::unique_lock lk(sleep_mu);
      if (sleep_cv.wait_for(lk, stop, timings.period, [] { return false; }) || stop.stop_requested()) return;
    }
    auto slot = std::make_shared<CameraRefreshAnswer::Slot>();
    if (!ask || !ask(CameraRefreshAnswer(slot))) continue;
    std::optional<bool> name_empty;
    {
      std::unique_lock lk(slot->mu);
      slot->cv.wait_for(lk, stop, timings.answer_wait, [&] { return slot->value.has_value() || slot->broken; });
      name_empty = slot->value;
    }
    if (!name_empty || *name_empty) continue;
    auto list = camera_list_devices(system);
    if (sink) sink(std::move(list));
  }
}

void camera_list_refresh_thread(std::shared_ptr<CameraSystem> system, CameraRefreshAsk ask,
                                CameraListRefreshSink sink, CameraRefreshTimings timings) {
  spawn_detached([system = std::move(system), ask = std::move(ask), sink = std::move(sink), timings] {
    camera_list_refresh_thread_run(*system, ask, sink, timings, std::stop_token{});
  });
}

std::optional<RgbImage> preview_thumbnail_scale(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t box_width,
                                                std::uint32_t box_height) {
  if (width == 0 || height == 0) return std::nullopt;
  if (rgb.size() / 3 / width < height) return std::nullopt;  // fewer than width*height*3 bytes
  // The scale is min(box_w / W, box_h / H, 1), kept as exact fractions.
  std::uint64_t w = width, h = height;
  if (box_width < width || box_height < height) {
    if (static_cast<std::uint64_t>(box_width) * height <= static_cast<std::uint64_t>(box_height) * width) {
      w = box_width;
      h = static_cast<std::uint64_t>(height) * box_width / width;
    } else {
      h = box_height;
      w = static_cast<std::uint64_t>(width) * box_height / height;
    }
  }
  w = std::max<std::uint64_t>(w, 1);
  h = std::max<std::uint64_t>(h, 1);
  RgbImage out;
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(h);
  out.pixels.resize(w * h * 3);
  for (std::uint64_t y = 0; y < h; ++y) {
    const std::uint64_t sy = y * height / h;
    for (std::uint64_t x = 0; x < w; ++x) {
      const std::uint64_t sx = x * width / w;
      const std::uint8_t* src = rgb.data() + (sy * width + sx) * 3;
      std::uint8_t* dst = out.pixels.data() + (y * w + x) * 3;
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
  }
  return out;
}

std::optional<RgbImage> camera_grab_preview(CameraSystem& system, std::uint32_t index,
                                            const PreviewOptions& options) {
  auto marker = crash_marker_begin("opening camera " + std::to_string(index) + " for a preview");
  std::unique_ptr<CameraDevice> device;
  for (const CaptureRequest& request : preview_requests()) {
    auto opened = camera_open(system, index, request, kDecodableFormats);
    if (!opened) continue;
    if (!(*opened)->start()) continue;
    device = std::move(*opened);
    break;
  }
  if (!device) return std::nullopt;
  RawFrame raw;
  RgbImage decoded;
  std::optional<RgbImage> kept;
  for (int i = 0; i < options.frames; ++i) {
    auto got = device->read_frame(raw, options.frame_wait);
    if (!got || !*got) continue;
    if (!decode_frame(raw, decoded)) continue;
    kept = decoded;
  }
  (void)device->stop();
  device.reset();
  return kept;
}

void camera_preview_thread_run(CameraSystem& system, const std::vector<CameraEntry>& list,
                               const CameraPreviewSink& sink, const PreviewOptions& options) {
  for (std::size_t p = 0; p < list.size(); ++p) {
    auto frame = camera_grab_preview(system, list[p].index, options);
    if (!frame) continue;
    auto thumb = preview_thumbnail_scale(frame->pixels, frame->width, frame->height, options.box_width,
                                         options.box_height);
    if (!thumb) continue;
    if (sink) sink(p, std::move(*thumb));
  }
}

void camera_preview_thread(std::shared_ptr<CameraSystem> system, std::vector<CameraEntry> list,
                           CameraPreviewSink sink, PreviewOptions options) {
  spawn_detached([system = std::move(system), list = std::move(list), sink = std::move(sink), options] {
    camera_preview_thread_run(*system, list, sink, options);
  });
}

}  // namespace talvor
