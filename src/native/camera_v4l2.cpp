#include "native/camera_v4l2.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace talvor {

namespace {

int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do {
    r = ioctl(fd, request, arg);
  } while (r == -1 && errno == EINTR);
  return r;
}

std::string errno_text(std::string_view what, int err) {
  return std::string(what) + ": " + std::generic_category().message(err);
}

PixelFormat format_from_fourcc(std::uint32_t fourcc) {
  switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
      return PixelFormat::Mjpeg;
    case V4L2_PIX_FMT_YUYV:
      return PixelFormat::Yuyv;
    case V4L2_PIX_FMT_NV12:
      return PixelFormat::Nv12;
    case V4L2_PIX_FMT_RGB24:
      return PixelFormat::Rgb24;
    case V4L2_PIX_FMT_BGR24:
      return PixelFormat::Bgr24;
    case V4L2_PIX_FMT_GREY:
      return PixelFormat::Grey;
    default:
      return PixelFormat::Other;
  }
}

// "video12" -> 12; anything else (video12a, videoX, vbi0) -> nothing.
std::optional<std::uint32_t> node_index(const std::string& name) {
  constexpr std::string_view prefix = "video";
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9) return std::nullopt;
  if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::uint32_t n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(name[i] - '0');
  }
  return n;
}

std::uint32_t capture_caps(const v4l2_capability& cap) {
  return (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
}

bool is_capture_node(const v4l2_capability& cap) {
  const std::uint32_t caps = capture_caps(cap);
  return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

std::string node_path(const std::string& dir, std::uint32_t index) {
  return dir + "/video" + std::to_string(index);
}

struct Sz {
  std::uint32_t w, h;
};

// Sizes offered in steps: the common webcam sizes inside the range, plus its ends.
std::vector<Sz> stepwise_sizes(const v4l2_frmsize_stepwise& s) {
  static constexpr Sz kCommon[] = {{320, 240}, {640, 480}, {800, 600}, {1280, 720}, {1920, 1080}};
  std::vector<Sz> out{{s.min_width, s.min_height}};
  const std::uint32_t sw = std::max<std::uint32_t>(1, s.step_width);
  const std::uint32_t sh = std::max<std::uint32_t>(1, s.step_height);
  for (const Sz& c : kCommon) {
    if (c.w >= s.min_width && c.w <= s.max_width && c.h >= s.min_height && c.h <= s.max_height &&
        (c.w - s.min_width) % sw == 0 && (c.h - s.min_height) % sh == 0)
      out.push_back(c);
  }
  out.push_back({s.max_width, s.max_height});
  return out;
}

class V4l2Camera final : public CameraDevice {
 public:
  V4l2Camera(int fd, V4l2Options options) : fd_(fd), options_(std::move(options)) {}
  ~V4l2Camera() override {
    (void)stop();
    ::close(fd_);
  }

  Result<std::vector<CameraMode>> modes() override {
    fourccs_.clear();
    std::vector<CameraMode> out;
    for (std::uint32_t fi = 0;; ++fi) {
      v4l2_fmtdesc desc{};
      desc.index = fi;
      desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      if (xioctl(fd_, VIDIOC_ENUM_FMT, &desc) == -1) {
        if (errno == EINVAL) break;
        return make_error(errno_text("VIDIOC_ENUM_FMT", errno));
      }
      const PixelFormat format = format_from_fourcc(desc.pixelformat);
      fourccs_.emplace_back(format, desc.pixelformat);
      for (const Sz& size : sizes(desc.pixelformat)) {
        for (const auto& [num, den] : intervals(desc.pixelformat, size)) {
          out.push_back(CameraMode{format, size.w, size.h, num, den});
        }
      }
    }
    return out;
  }

  Result<CameraMode> configure(const CameraMode& mode) override {
    if (fourccs_.empty()) {
      auto listed = modes();
      if (!listed) return make_error(listed.error());
    }
    std::uint32_t fourcc = 0;
    for (const auto& [format, code] : fourccs_) {
      if (format == mode.format && mode.format != PixelFormat::Other) {
        fourcc = code;
        break;
      }
    }
    if (fourcc == 0) {
      return make_error("the camera offers no " + std::string(pixel_format_name(mode.format)) + " format");
    }
    (void)stop();
    v4l2_format fmt{};
    auto set = retry_while_busy(
        [&](bool& busy) -> std::string {
          fmt = {};
          fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
          fmt.fmt.pix.width = mode.width;
          fmt.fmt.pix.height = mode.height;
          fmt.fmt.pix.pixelformat = fourcc;
          fmt.fmt.pix.field = V4L2_FIELD_ANY;
          if (xioctl(fd_, VIDIOC_S_FMT, &fmt) == 0) return {};
          busy = errno == EBUSY;
          return errno_text("VIDIOC_S_FMT", errno);
        },
        options_.timings);
    if (!set) return make_error(set.error());
    if (fmt.fmt.pix.pixelformat != fourcc) {
      return make_error("the camera refused the " + std::string(pixel_format_name(mode.format)) + " format");
    }
    configured_ = mode;
    configured_.width = fmt.fmt.pix.width;
    configured_.height = fmt.fmt.pix.height;
    stride_ = mode.format == PixelFormat::Mjpeg ? 0 : fmt.fmt.pix.bytesperline;

    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_G_PARM, &parm) == 0 &&
        (parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) && mode.interval_num && mode.interval_den) {
      parm.parm.capture.timeperframe.numerator = mode.interval_num;
      parm.parm.capture.timeperframe.denominator = mode.interval_den;
      // A camera that keeps its own rate still delivers frames: not an error.
      if (xioctl(fd_, VIDIOC_S_PARM, &parm) == 0 && parm.parm.capture.timeperframe.numerator &&
          parm.parm.capture.timeperframe.denominator) {
        configured_.interval_num = parm.parm.capture.timeperframe.numerator;
        configured_.interval_den = parm.parm.capture.timeperframe.denominator;
      }
    }
    has_config_ = true;
    return configured_;
  }

  Result<void> start() override {
    if (!has_config_) return make_error("the camera has no format set");
    if (streaming_) return {};
    v4l2_requestbuffers req{};
    auto requested = retry_while_busy(
        [&](bool& busy) -> std::string {
          req = {};
          req.count = options_.buffer_count;
          req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
          req.memory = V4L2_MEMORY_MMAP;
          if (xioctl(fd_, VIDIOC_REQBUFS, &req) == 0) return {};
          busy = errno == EBUSY;
          return errno_text("VIDIOC_REQBUFS", errno);
        },
        options_.timings);
    if (!requested) return make_error(requested.error());
    if (req.count < 2) {
      release_buffers();
      return make_error("the camera gave too few capture buffers");
    }
    for (std::uint32_t i = 0; i < req.count; ++i) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      buf.index = i;
      if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) == -1) {
        const int err = errno;
        release_buffers();
        return make_error(errno_text("VIDIOC_QUERYBUF", err));
      }
      void* p = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
      if (p == MAP_FAILED) {
        const int err = errno;
        release_buffers();
        return make_error(errno_text("mmap", err));
      }
      buffers_.push_back({static_cast<std::uint8_t*>(p), buf.length});
      if (xioctl(fd_, VIDIOC_QBUF, &buf) == -1) {
        const int err = errno;
        release_buffers();
        return make_error(errno_text("VIDIOC_QBUF", err));
      }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) == -1) {
      const int err = errno;
      release_buffers();
      return make_error(errno_text("VIDIOC_STREAMON", err));
    }
    streaming_ = true;
    return {};
  }

  Result<bool> read_frame(RawFrame& frame, std::chrono::milliseconds wait) override {
    if (!streaming_) return make_error("the stream is not started");
    pollfd p{fd_, POLLIN, 0};
    const int timeout = static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, 1 << 30));
    const int r = ::poll(&p, 1, timeout);
    if (r < 0) {
      if (errno == EINTR) return false;
      return make_error(errno_text("poll", errno));
    }
    if (r == 0) return false;
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_DQBUF, &buf) == -1) {
      const int err = errno;
      if (err == ENODEV) return make_error("the camera was disconnected");
      // A signalled error with nothing to dequeue would wake poll at once
      // forever: the stream is dead.
      if (err == EAGAIN && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        return make_error("the camera stopped streaming");
      }
      if (err == EAGAIN || err == EIO) return false;
      return make_error(errno_text("VIDIOC_DQBUF", err));
    }
    if (buf.index >= buffers_.size()) return make_error("the camera returned an unknown buffer");
    const Mapped& m = buffers_[buf.index];
    const bool usable = !(buf.flags & V4L2_BUF_FLAG_ERROR) && buf.bytesused > 0;
    if (usable) {
      const std::size_t n = std::min<std::size_t>(buf.bytesused, m.length);
      frame.format = configured_.format;
      frame.width = configured_.width;
      frame.height = configured_.height;
      frame.stride = stride_;
      frame.data.assign(m.data, m.data + n);
    }
    if (xioctl(fd_, VIDIOC_QBUF, &buf) == -1) {
      if (errno == ENODEV) return make_error("the camera was disconnected");
      return make_error(errno_text("VIDIOC_QBUF", errno));
    }
    return usable;
  }

  Result<void> stop() override {
    if (!streaming_) {
      release_buffers();
      return {};
    }
    streaming_ = false;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const int r = xioctl(fd_, VIDIOC_STREAMOFF, &type);
    const int err = errno;
    release_buffers();
    if (r == -1) return make_error(errno_text("VIDIOC_STREAMOFF", err));
    return {};
  }

 private:
  struct Mapped {
    std::uint8_t* data;
    std::size_t length;
  };

  std::vector<Sz> sizes(std::uint32_t fourcc) {
    std::vector<Sz> out;
    for (std::uint32_t i = 0;; ++i) {
      v4l2_frmsizeenum fs{};
      fs.index = i;
      fs.pixel_format = fourcc;
      if (xioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &fs) == -1) break;
      if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        out.push_back({fs.discrete.width, fs.discrete.height});
      } else {
        return stepwise_sizes(fs.stepwise);
      }
    }
    return out;
  }

  std::vector<std::pair<std::uint32_t, std::uint32_t>> intervals(std::uint32_t fourcc, Sz size) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (std::uint32_t i = 0;; ++i) {
      v4l2_frmivalenum fi{};
      fi.index = i;
      fi.pixel_format = fourcc;
      fi.width = size.w;
      fi.height = size.h;
      if (xioctl(fd_, VIDIOC_ENUM_FRAMEINTERVALS, &fi) == -1) break;
      if (fi.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
        if (fi.discrete.numerator && fi.discrete.denominator)
          out.emplace_back(fi.discrete.numerator, fi.discrete.denominator);
        continue;
      }
      // A range: its fastest and slowest ends, and 30 a second when inside.
      const v4l2_fract lo = fi.stepwise.min, hi = fi.stepwise.max;
      if (lo.numerator && lo.denominator) out.emplace_back(lo.numerator, lo.denominator);
      if (lo.numerator && lo.denominator && hi.numerator && hi.denominator &&
          static_cast<double>(lo.numerator) / lo.denominator <= 1.0 / 30 &&
          static_cast<double>(hi.numerator) / hi.denominator >= 1.0 / 30)
        out.emplace_back(1, 30);
      if (hi.numerator && hi.denominator) out.emplace_back(hi.numerator, hi.denominator);
      break;
    }
    if (out.empty()) out.emplace_back(1, 30);  // the driver names no rate
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  void release_buffers() {
    for (const Mapped& m : buffers_) munmap(m.data, m.length);
    const bool had = !buffers_.empty();
    buffers_.clear();
    if (had) {
      v4l2_requestbuffers req{};
      req.count = 0;
      req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      req.memory = V4L2_MEMORY_MMAP;
      (void)xioctl(fd_, VIDIOC_REQBUFS, &req);
    }
  }

  int fd_;
  V4l2Options options_;
  std::vector<std::pair<PixelFormat, std::uint32_t>> fourccs_;
  CameraMode configured_;
  bool has_config_ = false;
  std::uint32_t stride_ = 0;
  bool streaming_ = false;
  std::vector<Mapped> buffers_;
};

class V4l2System final : public CameraSystem {
 public:
  explicit V4l2System(V4l2Options options) : options_(std::move(options)) {}

  Result<std::vector<CameraDeviceInfo>> list_devices() override {
    std::error_code ec;
    std::filesystem::directory_iterator it(options_.device_dir, ec);
    if (ec) return make_error(options_.device_dir + ": " + ec.message());
    std::vector<std::uint32_t> indices;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (auto n = node_index(it->path().filename().string())) indices.push_back(*n);
    }
    std::sort(indices.begin(), indices.end());
    std::vector<CameraDeviceInfo> out;
    for (std::uint32_t index : indices) {
      const int fd = ::open(node_path(options_.device_dir, index).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      v4l2_capability cap{};
      if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 && is_capture_node(cap)) {
        const char* card = reinterpret_cast<const char*>(cap.card);
        out.push_back({std::string(card, strnlen(card, sizeof cap.card)), index});
      }
      ::close(fd);
    }
    return out;
  }

  Result<std::unique_ptr<CameraDevice>> open(std::uint32_t index) override {
    const std::string path = node_path(options_.device_dir, index);
    int fd = -1;
    auto opened = retry_while_busy(
        [&](bool& busy) -> std::string {
          fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) return {};
          busy = errno == EBUSY;
          return errno_text(path, errno);
        },
        options_.timings);
    if (!opened) return make_error(opened.error());
    v4l2_capability cap{};
    if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == -1 || !is_capture_node(cap)) {
      ::close(fd);
      return make_error(path + " is not a video capture device");
    }
    return std::unique_ptr<CameraDevice>(std::make_unique<V4l2Camera>(fd, options_));
  }

 private:
  V4l2Options options_;
};

}  // namespace

std::unique_ptr<CameraSystem> make_v4l2_camera_system(V4l2Options options) {
  return std::make_unique<V4l2System>(std::move(options));
}

}  // namespace talvor
