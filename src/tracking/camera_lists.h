#pragma once
// The webcams for the camera page and the camera chooser: listing, the list
// and refresh threads, and preview thumbnails. Results reach the UI only
// through the sinks the shell gives (they post to the UI thread).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "native/camera_device.h"
#include "tracking/frame_decode.h"

namespace talvor {

struct CameraEntry {
  std::string name;
  std::uint32_t index = 0;
  bool operator==(const CameraEntry&) const = default;
};

// Every camera, in the capture layer's order; empty on any failure.
std::vector<CameraEntry> camera_list_devices(CameraSystem& system);

// --- list thread: lists once and hands over the list and whether it is the
// first listing any list thread finished.
using CameraListSink = std::function<void(std::vector<CameraEntry> list, bool first_listing)>;

void camera_list_thread_run(CameraSystem& system, std::atomic<bool>& listed, const CameraListSink& sink);
void camera_list_thread(std::shared_ptr<CameraSystem> system, std::shared_ptr<std::atomic<bool>> listed,
                        CameraListSink sink);

// --- refresh thread: asks the UI whether a camera is configured and, only
// then, lists again.

// The answer side of a one-slot channel. Copies share the slot; when the
// last copy goes without an answer, the waiting thread sees a broken channel.
class CameraRefreshAnswer {
 public:
  struct Slot;
  explicit CameraRefreshAnswer(std::shared_ptr<Slot> slot);
  // Answers whether the configured camera name is empty; only the first
  // answer counts.
  void send(bool camera_name_empty) const;

 private:
  struct Holder;
  std::shared_ptr<Holder> holder_;
};

// Posts the question to the UI thread; false when no event loop runs (the
// question was not posted).
using CameraRefreshAsk = std::function<bool(CameraRefreshAnswer answer)>;
using CameraListRefreshSink = std::function<void(std::vector<CameraEntry> list)>;

struct CameraRefreshTimings {
  std::chrono::milliseconds period{5000};       // sleep before each pass
  std::chrono::milliseconds answer_wait{2000};  // how long the UI may take to answer
};

// Runs until `stop` is requested (the spawned thread: never).
void camera_list_refresh_thread_run(CameraSystem& system, const CameraRefreshAsk& ask,
                                    const CameraListRefreshSink& sink, const CameraRefreshTimings& timings,
                                    std::stop_token stop);
void camera_list_refresh_thread(std::shared_ptr<CameraSystem> system, CameraRefreshAsk ask,
                                CameraListRefreshSink sink, CameraRefreshTimings timings = {});

// --- previews.
struct PreviewOptions {
  std::uint32_t box_width = 192;
  std::uint32_t box_height = 108;
  int frames = 4;  // read per camera; the last one that decodes is kept
  // Longest wait for one frame: a camera that delivers nothing gets no
  // thumbnail instead of holding the preview thread (and the camera) forever.
  std::chrono::milliseconds frame_wait{2000};
};

// Scales a packed RGB frame of width x height to fit the box (never
// enlarging), nearest neighbour. Nothing for a zero size or a short buffer.
std::optional<RgbImage> preview_thumbnail_scale(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t box_width,
                                                std::uint32_t box_height);

// One decoded frame of camera `index`, or nothing.
std::optional<RgbImage> camera_grab_preview(CameraSystem& system, std::uint32_t index,
                                            const PreviewOptions& options = {});

using CameraPreviewSink = std::function<void(std::size_t position, RgbImage thumbnail)>;

void camera_preview_thread_run(CameraSystem& system, const std::vector<CameraEntry>& list,
                               const CameraPreviewSink& sink, const PreviewOptions& options = {});
void camera_preview_thread(std::shared_ptr<CameraSystem> system, std::vector<CameraEntry> list,
                           CameraPreviewSink sink, PreviewOptions options = {});

}  // namespace talvor
