#pragma once
// Wires a camera panel to recording stand-ins of the tracker, the UI loop and
// the standard error stream.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera_panel/camera_panel.h"

namespace talvor::test {

struct PanelHarness {
  using Clock = std::chrono::steady_clock;
  struct Sent {
    TrackerCommand command;
    Clock::time_point at;
  };

  std::shared_ptr<CameraPanelState> wire(const WindowHandle& window, std::shared_ptr<SimAccess> sim,
                                         const std::filesystem::path& config_dir,
                                         std::chrono::milliseconds rebase_delay = std::chrono::milliseconds(400)) {
    CameraPanelOptions options;
    options.rebase_delay = rebase_delay;
    options.log = [this](const std::string& line) {
      std::lock_guard<std::mutex> guard(lock);
      lines.push_back(line);
    };
    state = camera_panel_wire_callbacks(
        window, std::move(sim),
        [this](TrackerCommand c) {
          std::lock_guard<std::mutex> guard(lock);
          sent.push_back({c, Clock::now()});
          return true;
        },
        [this](std::function<void()> task) {
          std::lock_guard<std::mutex> guard(lock);
          ui_queue.push_back(std::move(task));
        },
        config_dir, options);
    return state;
  }

  // Waits for the panel's threads, then runs what they posted, as the UI loop would.
  void settle() {
    ASSERT_TRUE(camera_panel_wait_idle(*state));
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard<std::mutex> guard(lock);
      tasks.swap(ui_queue);
    }
    for (auto& t : tasks) t();
  }

  std::vector<std::string> logged() {
    std::lock_guard<std::mutex> guard(lock);
    return lines;
  }
  std::vector<TrackerCommand::Kind> sent_kinds() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<TrackerCommand::Kind> kinds;
    for (const auto& s : sent) kinds.push_back(s.command.kind);
    return kinds;
  }

  std::shared_ptr<CameraPanelState> state;
  std::mutex lock;
  std::vector<std::string> lines;
  std::vector<Sent> sent;
  std::vector<std::function<void()>> ui_queue;
};

}  // namespace talvor::test
