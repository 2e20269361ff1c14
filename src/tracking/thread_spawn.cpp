#include "tracking/thread_spawn.h"

#include <system_error>
#include <thread>

#include "crash/crash_hook.h"

namespace talvor {

void spawn_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    fatal_error("failed to spawn thread");
  }
}

}  // namespace talvor
