#pragma once
// Waiting on a condition in tests: `pred` is polled every 5 ms until it holds
// or `deadline` has passed; true when it held.
#include <chrono>
#include <thread>

namespace talvor::test {

template <class Pred>
bool wait_until(Pred pred, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace talvor::test
