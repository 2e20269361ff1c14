#pragma once
// The tracker command channel: unbounded, first in first out, many senders and
// one receiver. Messages from one sender arrive in the order sent.
#include <memory>
#include <optional>
#include <utility>

#include "tracking/types.h"

namespace talvor {

struct TrackerCommandQueue;

// The sending end; copies share the channel. Cheap to copy.
class TrackerCommandSender {
 public:
  TrackerCommandSender() = default;  // sends nowhere: every command comes back

 private:
  friend std::pair<TrackerCommandSender, class TrackerCommandReceiver> make_tracker_command_channel();
  friend std::optional<TrackerCommand> send_tracker_command(const TrackerCommandSender&,
                                                            TrackerCommand);
  explicit TrackerCommandSender(std::shared_ptr<TrackerCommandQueue> queue);
  std::shared_ptr<TrackerCommandQueue> queue_;
};

// The receiving end, owned by the tracker thread.
class TrackerCommandReceiver {
 public:
  TrackerCommandReceiver(TrackerCommandReceiver&& other) noexcept = default;
  TrackerCommandReceiver& operator=(TrackerCommandReceiver&& other) noexcept;
  TrackerCommandReceiver(const TrackerCommandReceiver&) = delete;
  TrackerCommandReceiver& operator=(const TrackerCommandReceiver&) = delete;
  ~TrackerCommandReceiver();

 private:
  friend std::pair<TrackerCommandSender, TrackerCommandReceiver> make_tracker_command_channel();
  friend TrackerCommand tracker_command_try_recv(TrackerCommandReceiver&);
  explicit TrackerCommandReceiver(std::shared_ptr<TrackerCommandQueue> queue);
  void release();
  std::shared_ptr<TrackerCommandQueue> queue_;
};

std::pair<TrackerCommandSender, TrackerCommandReceiver> make_tracker_command_channel();

// Queues the command without blocking. When the receiver is gone the command
// comes back to the caller (which drops it).
std::optional<TrackerCommand> send_tracker_command(const TrackerCommandSender& sender,
                                                   TrackerCommand command);

// The oldest queued command, or kind None when nothing is queued (also once
// every sender is gone). Never blocks.
TrackerCommand tracker_command_try_recv(TrackerCommandReceiver& receiver);

}  // namespace talvor
