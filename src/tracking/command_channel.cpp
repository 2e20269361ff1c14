#include "tracking/command_channel.h"

#include <deque>
#include <mutex>

namespace talvor {

struct TrackerCommandQueue {
  std::mutex mutex;
  std::deque<TrackerCommand> commands;
  bool receiver_alive = true;
};

TrackerCommandSender::TrackerCommandSender(std::shared_ptr<TrackerCommandQueue> queue)
    : queue_(std::move(queue)) {}

TrackerCommandReceiver::TrackerCommandReceiver(std::shared_ptr<TrackerCommandQueue> queue)
    : queue_(std::move(queue)) {}

void TrackerCommandReceiver::release() {
  if (!queue_) return;
  std::deque<TrackerCommand> dropped;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->receiver_alive = false;
    dropped.swap(queue_->commands);
  }
  queue_.reset();
}

TrackerCommandReceiver& TrackerCommandReceiver::operator=(TrackerCommandReceiver&& other) noexcept {
  if (this != &other) {
    release();
    queue_ = std::move(other.queue_);
  }
  return *this;
}

TrackerCommandReceiver::~TrackerCommandReceiver() { release(); }

std::pair<TrackerCommandSender, TrackerCommandReceiver> make_tracker_command_channel() {
  auto queue = std::make_shared<TrackerCommandQueue>();
  return {TrackerCommandSender(queue), TrackerCommandReceiver(queue)};
}

std::optional<TrackerCommand> send_tracker_command(const TrackerCommandSender& sender,
                                                   TrackerCommand command) {
  if (!sender.queue_) return command;
  std::lock_guard lock(sender.queue_->mutex);
  if (!sender.queue_->receiver_alive) return command;
  sender.queue_->commands.push_back(std::move(command));
  return std::nullopt;
}

TrackerCommand tracker_command_try_recv(TrackerCommandReceiver& receiver) {
  if (!receiver.queue_) return TrackerCommand{};
  std::lock_guard lock(receiver.queue_->mutex);
  if (receiver.queue_->commands.empty()) return TrackerCommand{};
  TrackerCommand command = std::move(receiver.queue_->commands.front());
  receiver.queue_->commands.pop_front();
  return command;
}

}  // namespace talvor
