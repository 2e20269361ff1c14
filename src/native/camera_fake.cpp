#include "native/camera_fake.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace talvor {

struct FakeCameraSystem::State {
  struct Cam {
    FakeCameraScript script;
    int opens = 0;
    std::uint64_t delivered = 0;
    bool paused = false;
    bool unplugged = false;
    int waiting_reads = 0;        // reads blocked in their wait right now
    const void* owner = nullptr;  // the handle that streams, if any
  };

  mutable std::mutex mu;
  std::condition_variable cv;
  std::vector<Cam> cams;
  std::string list_error;
  CameraTimings timings;
  int lists = 0;
  std::function<void()> on_list;
  std::function<void(std::uint32_t)> on_open;

  Cam* find(std::uint32_t index) {
    for (Cam& c : cams) {
      if (c.script.index == index) return &c;
    }
    return nullptr;
  }
};

namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t natural_stride(PixelFormat format, std::uint32_t width) {
  switch (format) {
    case PixelFormat::Yuyv:
      return width * 2;
    case PixelFormat::Rgb24:
    case PixelFormat::Bgr24:
      return width * 3;
    case PixelFormat::Nv12:
    case PixelFormat::Grey:
      return width;
    default:
      return 0;
  }
}

class FakeCamera final : public CameraDevice {
 public:
  FakeCamera(std::shared_ptr<FakeCameraSystem::State> state, std::uint32_t index)
      : state_(std::move(state)), index_(index) {}
  ~FakeCamera() override { (void)stop(); }

  Result<std::vector<CameraMode>> modes() override {
    std::lock_guard lk(state_->mu);
    auto* cam = state_->find(index_);
    if (!cam || cam->unplugged) return make_error("the camera was disconnected");
    return cam->script.modes;
  }

  Result<CameraMode> configure(const CameraMode& mode) override {
    {
      std::lock_guard lk(state_->mu);
      auto* cam = state_->find(index_);
      if (!cam || cam->unplugged) return make_error("the camera was disconnected");
      const auto& modes = cam->script.modes;
      const bool offered = std::any_of(modes.begin(), modes.end(),
                                       [&](const CameraMode& m) { return m.format == mode.format; });
      const auto& refused = cam->script.refused_formats;
      if (!offered || std::find(refused.begin(), refused.end(), mode.format) != refused.end()) {
        return make_error("the camera refused the " + std::string(pixel_format_name(mode.format)) +
                          " format");
      }
    }
    if (auto busy = wait_not_busy(); !busy) return make_error(busy.error());
    mode_ = mode;
    has_config_ = true;
    return mode_;
  }

  Result<void> start() override {
    if (!has_config_) return make_error("the camera has no format set");
    if (streaming_) return {};
    {
      std::lock_guard lk(state_->mu);
      auto* cam = state_->find(index_);
      if (!cam || cam->unplugged) return make_error("the camera was disconnected");
      if (!cam->script.start_error.empty()) return make_error(cam->script.start_error);
    }
    if (auto busy = wait_not_busy(/*take=*/true); !busy) return make_error(busy.error());
    streaming_ = true;
    position_ = 0;
    delivered_ = 0;
    next_due_ = Clock::now();
    return {};
  }

  Result<bool> read_frame(RawFrame& frame, std::chrono::milliseconds wait) override {
    std::unique_lock lk(state_->mu);
    const auto deadline = Clock::now() + wait;
    for (;;) {
      auto* cam = state_->find(index_);
      if (!cam || cam->unplugged) return make_error("the camera was disconnected");
      if (!streaming_) return make_error("the stream is not started");
      const auto& script = cam->script;
      if (script.read_error_after >= 0 && delivered_ >= static_cast<std::uint64_t>(script.read_error_after)) {
        return make_error("the camera failed to deliver a frame");
      }
      const std::size_t count = script.frames.size();
      const bool past_end = position_ >= count;
      if (past_end && count > 0 && script.after_last == FakeAfterLast::Vanish) {
        cam->unplugged = true;
        state_->cv.notify_all();
        return make_error("the camera was disconnected");
      }
      const bool silent = cam->paused || count == 0 ||
                          (past_end && script.after_last == FakeAfterLast::Stall);
      const auto now = Clock::now();
      if (silent || next_due_ > now) {
        if (now >= deadline) return false;
        ++cam->waiting_reads;
        state_->cv.wait_until(lk, silent ? deadline : std::min(deadline, next_due_));
        if (auto* same = state_->find(index_)) --same->waiting_reads;
        continue;
      }
      const auto& bytes = *script.frames[position_ % count];
      frame.format = mode_.format;
      frame.width = mode_.width;
      frame.height = mode_.height;
      frame.stride = natural_stride(mode_.format, mode_.width);
      frame.data.assign(bytes.begin(), bytes.end());
      ++position_;
      ++delivered_;
      ++cam->delivered;
      next_due_ = now + script.frame_interval;
      return true;
    }
  }

  Result<void> stop() override {
    if (!streaming_) return {};
    streaming_ = false;
    std::lock_guard lk(state_->mu);
    if (auto* cam = state_->find(index_); cam && cam->owner == this) cam->owner = nullptr;
    state_->cv.notify_all();
    return {};
  }

 private:
  // Waits while another handle streams from this camera (exclusive cameras),
  // as long as the busy retry allows; optionally takes the stream.
  Result<void> wait_not_busy(bool take = false) {
    return retry_while_busy(
        [&](bool& busy) -> std::string {
          std::lock_guard lk(state_->mu);
          auto* cam = state_->find(index_);
          if (!cam || cam->unplugged) return "the camera was disconnected";
          if (cam->script.exclusive && cam->owner && cam->owner != this) {
            busy = true;
            return "the camera is busy (another capture is streaming from it)";
          }
          if (take) cam->owner = this;
          return {};
        },
        state_->timings);
  }

  std::shared_ptr<FakeCameraSystem::State> state_;
  std::uint32_t index_;
  CameraMode mode_;
  bool has_config_ = false;
  bool streaming_ = false;
  std::size_t position_ = 0;
  std::uint64_t delivered_ = 0;
  Clock::time_point next_due_{};
};

}  // namespace

FakeCameraSystem::FakeCameraSystem(FakeCameraSystemScript script, CameraTimings timings)
    : state_(std::make_shared<State>()) {
  for (auto& cam : script.cameras) state_->cams.push_back(State::Cam{std::move(cam)});
  state_->list_error = std::move(script.list_error);
  state_->timings = timings;
}

FakeCameraSystem::~FakeCameraSystem() = default;

Result<std::vector<CameraDeviceInfo>> FakeCameraSystem::list_devices() {
  std::function<void()> hook;
  {
    std::lock_guard lk(state_->mu);
    ++state_->lists;
    hook = state_->on_list;
  }
  if (hook) hook();
  std::lock_guard lk(state_->mu);
  if (!state_->list_error.empty()) return make_error(state_->list_error);
  std::vector<CameraDeviceInfo> out;
  for (const auto& cam : state_->cams) {
    if (!cam.unplugged) out.push_back({cam.script.name, cam.script.index});
  }
  return out;
}

Result<std::unique_ptr<CameraDevice>> FakeCameraSystem::open(std::uint32_t index) {
  std::function<void(std::uint32_t)> hook;
  {
    std::lock_guard lk(state_->mu);
    hook = state_->on_open;
  }
  if (hook) hook(index);
  std::lock_guard lk(state_->mu);
  auto* cam = state_->find(index);
  if (!cam || cam->unplugged) return make_error("no camera with index " + std::to_string(index));
  ++cam->opens;
  if (!cam->script.open_error.empty()) return make_error(cam->script.open_error);
  return std::unique_ptr<CameraDevice>(std::make_unique<FakeCamera>(state_, index));
}

void FakeCameraSystem::set_on_list(std::function<void()> hook) {
  std::lock_guard lk(state_->mu);
  state_->on_list = std::move(hook);
}

void FakeCameraSystem::set_on_open(std::function<void(std::uint32_t)> hook) {
  std::lock_guard lk(state_->mu);
  state_->on_open = std::move(hook);
}

void FakeCameraSystem::set_paused(std::uint32_t index, bool paused) {
  std::lock_guard lk(state_->mu);
  if (auto* cam = state_->find(index)) cam->paused = paused;
  state_->cv.notify_all();
}

void FakeCameraSystem::unplug(std::uint32_t index) {
  std::lock_guard lk(state_->mu);
  if (auto* cam = state_->find(index)) cam->unplugged = true;
  state_->cv.notify_all();
}

void FakeCameraSystem::set_frames(std::uint32_t index,
                                  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> frames) {
  std::lock_guard lk(state_->mu);
  if (auto* cam = state_->find(index)) cam->script.frames = std::move(frames);
  state_->cv.notify_all();
}

int FakeCameraSystem::waiting_reads(std::uint32_t index) const {
  std::lock_guard lk(state_->mu);
  const auto* cam = state_->find(index);
  return cam ? cam->waiting_reads : 0;
}

int FakeCameraSystem::list_count() const {
  std::lock_guard lk(state_->mu);
  return state_->lists;
}

int FakeCameraSystem::open_count(std::uint32_t index) const {
  std::lock_guard lk(state_->mu);
  const auto* cam = state_->find(index);
  return cam ? cam->opens : 0;
}

std::uint64_t FakeCameraSystem::frames_delivered(std::uint32_t index) const {
  std::lock_guard lk(state_->mu);
  const auto* cam = state_->find(index);
  return cam ? cam->delivered : 0;
}

bool FakeCameraSystem::streaming(std::uint32_t index) const {
  std::lock_guard lk(state_->mu);
  const auto* cam = state_->find(index);
  return cam && cam->owner != nullptr;
}

Result<std::shared_ptr<const std::vector<std::uint8_t>>> fake_frame_from_file(
    const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return make_error(path.string() + ": cannot be read");
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
  if (in.bad()) return make_error(path.string() + ": cannot be read");
  return std::shared_ptr<const std::vector<std::uint8_t>>(std::move(bytes));
}

namespace {

Result<CameraMode> mode_from_json(const nlohmann::json& j) {
  auto format = pixel_format_parse(j.at("format").get<std::string>());
  if (!format) return make_error(format.error());
  CameraMode mode;
  mode.format = *format;
  mode.width = j.at("width").get<std::uint32_t>();
  mode.height = j.at("height").get<std::uint32_t>();
  const double fps = j.value("fps", 30.0);
  if (!(fps > 0) || fps > 10000) return make_error("fps must be above 0");
  if (std::floor(fps) == fps) {
    mode.interval_num = 1;
    mode.interval_den = static_cast<std::uint32_t>(fps);
  } else {
    mode.interval_num = 1000;
    mode.interval_den = static_cast<std::uint32_t>(std::lround(fps * 1000));
  }
  return mode;
}

}  // namespace

Result<FakeCameraSystemScript> fake_camera_script_load(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return make_error(path.string() + ": cannot be read");
  const auto base = path.parent_path();
  try {
    const auto doc = nlohmann::json::parse(in);
    FakeCameraSystemScript script;
    script.list_error = doc.value("list_error", std::string());
    for (const auto& jc : doc.value("cameras", nlohmann::json::array())) {
      FakeCameraScript cam;
      cam.name = jc.at("name").get<std::string>();
      cam.index = jc.value("index", static_cast<std::uint32_t>(script.cameras.size()));
      for (const auto& jm : jc.value("modes", nlohmann::json::array())) {
        auto mode = mode_from_json(jm);
        if (!mode) return make_error(path.string() + ": " + mode.error());
        cam.modes.push_back(*mode);
      }
      for (const auto& jf : jc.value("frames", nlohmann::json::array())) {
        auto frame = fake_frame_from_file(base / jf.get<std::string>());
        if (!frame) return make_error(frame.error());
        cam.frames.push_back(*frame);
      }
      const auto after = jc.value("after_last", std::string("loop"));
      if (after == "loop") {
        cam.after_last = FakeAfterLast::Loop;
      } else if (after == "stall") {
        cam.after_last = FakeAfterLast::Stall;
      } else if (after == "vanish") {
        cam.after_last = FakeAfterLast::Vanish;
      } else {
        return make_error(path.string() + ": after_last must be loop, stall or vanish");
      }
      cam.frame_interval = std::chrono::milliseconds(jc.value("frame_interval_ms", 0));
      cam.open_error = jc.value("open_error", std::string());
      cam.start_error = jc.value("start_error", std::string());
      cam.read_error_after = jc.value("read_error_after", -1);
      cam.exclusive = jc.value("exclusive", true);
      for (const auto& jr : jc.value("refuse", nlohmann::json::array())) {
        auto format = pixel_format_parse(jr.get<std::string>());
        if (!format) return make_error(path.string() + ": " + format.error());
        cam.refused_formats.push_back(*format);
      }
      script.cameras.push_back(std::move(cam));
    }
    return script;
  } catch (const nlohmann::json::exception& e) {
    return make_error(path.string() + ": " + e.what());
  }
}

}  // namespace talvor
