#pragma once
// An in-memory simulator for the actions: dataref values by name, a log of
// reads and commands, commands that fail, and a gate that holds reads back.
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mapping/sim_access.h"

namespace talvor::test {

class FakeSimAccess : public SimAccess {
 public:
  void set(const std::string& name, double value) {
    std::lock_guard<std::mutex> guard(mutex_);
    values_[name] = value;
  }
  void erase(const std::string& name) {
    std::lock_guard<std::mutex> guard(mutex_);
    values_.erase(name);
  }
  void set_button(std::int32_t button, double value) {
    set(std::string(kJoystickButtonArray) + "[" + std::to_string(button) + "]", value);
  }
  void set_view(float psi, float the, float phi, float x, float y, float z) {
    set("sim/graphics/view/pilots_head_psi", psi);
    set("sim/graphics/view/pilots_head_the", the);
    set("sim/graphics/view/pilots_head_phi", phi);
    set("sim/graphics/view/pilots_head_x", x);
    set("sim/graphics/view/pilots_head_y", y);
    set("sim/graphics/view/pilots_head_z", z);
  }
  void fail_command(const std::string& path, const std::string& error) {
    std::lock_guard<std::mutex> guard(mutex_);
    failing_[path] = error;
  }
  // While closed, reads wait at the gate (and are counted as waiting).
  void close_gate() {
    std::lock_guard<std::mutex> guard(mutex_);
    gate_open_ = false;
  }
  void open_gate() {
    std::lock_guard<std::mutex> guard(mutex_);
    gate_open_ = true;
    changed_.notify_all();
  }
  void wait_until_a_read_waits() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ > 0; });
  }

  std::vector<std::string> reads() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return reads_;
  }
  std::vector<std::string> commands() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return commands_;
  }
  void clear_logs() {
    std::lock_guard<std::mutex> guard(mutex_);
    reads_.clear();
    commands_.clear();
  }

  std::optional<double> read_dataref_value(const std::string& name) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return gate_open_; });
    --waiting_;
    reads_.push_back(name);
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

  Result<void> run_command(const std::string& path) override {
    std::lock_guard<std::mutex> guard(mutex_);
    commands_.push_back(path);
    const auto it = failing_.find(path);
    if (it != failing_.end()) return make_error(it->second);
    return {};
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, double> values_;
  std::map<std::string, std::string> failing_;
  std::vector<std::string> reads_;
  std::vector<std::string> commands_;
  bool gate_open_ = true;
  int waiting_ = 0;
};

}  // namespace talvor::test
