#include "settings/settings_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>

#include "settings/config.h"
#include "settings/settings_json.h"

namespace talvor {

namespace settings_detail {

struct SnapshotQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Saved> snapshots;
  bool senders_gone = false;
  bool receiver_gone = false;
};

// Shared by every copy of one channel's senders; its end closes the channel.
struct SenderToken {
  explicit SenderToken(std::shared_ptr<SnapshotQueue> q) : queue(std::move(q)) {}
  ~SenderToken() {
    {
      std::lock_guard lock(queue->mutex);
      queue->senders_gone = true;
    }
    queue->ready.notify_all();
  }
  SenderToken(const SenderToken&) = delete;
  SenderToken& operator=(const SenderToken&) = delete;
  std::shared_ptr<SnapshotQueue> queue;
};

}  // namespace settings_detail

using settings_detail::SenderToken;
using settings_detail::SnapshotQueue;

SettingsChannel settings_channel() {
  auto queue = std::make_shared<SnapshotQueue>();
  SettingsSender sender;
  sender.token_ = std::make_shared<SenderToken>(queue);
  return SettingsChannel{std::move(sender), SettingsReceiver(std::move(queue))};
}

Result<void> SettingsSender::send(Saved snapshot) const {
  if (!token_) return make_error("the settings channel is closed");
  SnapshotQueue& q = *token_->queue;
  {
    std::lock_guard lock(q.mutex);
    if (q.receiver_gone) return make_error("the settings saver has ended");
    q.snapshots.push_back(std::move(snapshot));
  }
  q.ready.notify_one();
  return {};
}

SettingsReceiver::SettingsReceiver(std::shared_ptr<SnapshotQueue> queue) : queue_(std::move(queue)) {}

SettingsReceiver& SettingsReceiver::operator=(SettingsReceiver&& other) noexcept {
  if (this != &other) {
    SettingsReceiver old(std::move(*this));
    queue_ = std::move(other.queue_);
  }
  return *this;
}

SettingsReceiver::~SettingsReceiver() {
  if (!queue_) return;
  std::lock_guard lock(queue_->mutex);
  queue_->receiver_gone = true;
  queue_->snapshots.clear();
}

std::optional<Saved> SettingsReceiver::recv() {
  std::unique_lock lock(queue_->mutex);
  queue_->ready.wait(lock, [&] { return !queue_->snapshots.empty() || queue_->senders_gone; });
  if (queue_->snapshots.empty()) return std::nullopt;
  Saved s = std::move(queue_->snapshots.front());
  queue_->snapshots.pop_front();
  return s;
}

std::optional<Saved> SettingsReceiver::try_recv() {
  std::lock_guard lock(queue_->mutex);
  if (queue_->snapshots.empty()) return std::nullopt;
  Saved s = std::move(queue_->snapshots.front());
  queue_->snapshots.pop_front();
  return s;
}

Result<void> write_file_replacing(const std::filesystem::path& file, std::string_view text) {
  // Short enough for any target whose own name fits: ".", at most 200 bytes
  // of the name, ".", the process id and ".tmp".
  const std::string name = file.filename().string().substr(0, 200);
  const std::filesystem::path temp = file.parent_path() / ("." + name + "." + std::to_string(::getpid()) + ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return make_error("cannot create " + temp.string() + ": " + std::strerror(errno));
  std::string failure;
  for (std::size_t done = 0; done < text.size() && failure.empty();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n >= 0) done += static_cast<std::size_t>(n);
    else if (errno != EINTR) failure = std::strerror(errno);
  }
  // On disk before the rename, so a crash leaves the old file or the new one.
  if (failure.empty() && ::fsync(fd) != 0) failure = std::strerror(errno);
  if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
  if (failure.empty() && ::rename(temp.c_str(), file.c_str()) != 0) failure = std::strerror(errno);
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    return make_error("cannot write " + file.string() + ": " + failure);
  }
  return {};
}

namespace {

// A settings file that does not load would otherwise be lost with every
// preset and shortcut in it at the next save: keep it beside the new one.
// Copied, so the file is never missing for a moment (a reader would take a
// missing file for the defaults); moved only when it cannot be copied.
void keep_unreadable(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;
  if (read_settings_file(file).ok()) return;
  std::filesystem::path bad = file;
  bad += ".bad";
  std::filesystem::copy_file(file, bad, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) std::filesystem::rename(file, bad, ec);
  if (ec) {
    std::fprintf(stderr, "[settings] %s could not be read and could not be kept as %s: %s\n",
                 file.string().c_str(), bad.string().c_str(), ec.message().c_str());
  } else {
    std::fprintf(stderr, "[settings] %s could not be read; kept it as %s\n", file.string().c_str(),
                 bad.string().c_str());
  }
}

}  // namespace

void settings_saver(SettingsReceiver receiver, SettingsSaverOptions options) {
  while (auto first = receiver.recv()) {
    Saved held = std::move(*first);
    options.sleep(options.settle);
    while (auto newer = receiver.try_recv()) held = std::move(*newer);

    const std::filesystem::path file = settings_file();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);  // a failure shows in the write
    std::string text;
    settings_to_json(held, text);
    keep_unreadable(file);
    (void)options.write(file, text);
  }
}

Result<std::thread> settings_saver_thread(SettingsReceiver receiver, SettingsSaverOptions options) {
  try {
    return std::thread(settings_saver, std::move(receiver), std::move(options));
  } catch (const std::system_error& e) {
    return make_error(std::string("cannot start the settings saver: ") + e.what());
  }
}

}  // namespace talvor
