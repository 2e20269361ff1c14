#pragma once
// The settings saver: a thread that receives whole Saved snapshots over a
// channel and writes the newest of each burst to settings.json.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "native/result.h"
#include "settings/saved.h"

namespace talvor {

namespace settings_detail {
struct SnapshotQueue;
struct SenderToken;
}  // namespace settings_detail

// Sending side of the snapshot channel. Copies are further senders; the
// channel closes when the last one is gone.
class SettingsSender {
 public:
  SettingsSender() = default;  // sends nowhere
  // Queues a snapshot without blocking; fails once the saver has ended (the
  // snapshot is then dropped).
  Result<void> send(Saved snapshot) const;

 private:
  friend struct SettingsChannel settings_channel();
  std::shared_ptr<settings_detail::SenderToken> token_;
};

// Receiving side: one owner, movable.
class SettingsReceiver {
 public:
  SettingsReceiver(SettingsReceiver&&) noexcept = default;
  SettingsReceiver& operator=(SettingsReceiver&& other) noexcept;
  SettingsReceiver(const SettingsReceiver&) = delete;
  SettingsReceiver& operator=(const SettingsReceiver&) = delete;
  ~SettingsReceiver();

  // Waits for the next snapshot; nothing once the channel is closed and empty.
  std::optional<Saved> recv();
  // The next snapshot if one is waiting, without waiting.
  std::optional<Saved> try_recv();

 private:
  friend struct SettingsChannel settings_channel();
  explicit SettingsReceiver(std::shared_ptr<settings_detail::SnapshotQueue> queue);
  std::shared_ptr<settings_detail::SnapshotQueue> queue_;
};

// An unbounded first-in first-out channel of whole snapshots.
struct SettingsChannel {
  SettingsSender sender;
  SettingsReceiver receiver;
};
SettingsChannel settings_channel();

// Writes `text` as the whole of `file` through a temporary file in the same
// folder renamed over it, so a reader sees the old content or the new, never
// part of one.
Result<void> write_file_replacing(const std::filesystem::path& file, std::string_view text);

struct SettingsSaverOptions {
  // How long a burst of snapshots settles before the newest is written.
  std::chrono::milliseconds settle{300};
  std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
  // Writes the settings text; failures are ignored (the snapshot is lost).
  std::function<Result<void>(const std::filesystem::path& file, std::string_view text)> write =
      write_file_replacing;
};

// The saver's body: returns once the channel is closed and every snapshot sent
// before that has been taken; the newest of them is written first.
void settings_saver(SettingsReceiver receiver, SettingsSaverOptions options = {});

// Runs settings_saver on a new thread; join it after dropping the last sender
// to have the pending snapshot written.
Result<std::thread> settings_saver_thread(SettingsReceiver receiver, SettingsSaverOptions options = {});

}  // namespace talvor
