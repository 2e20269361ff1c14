#pragma once
#include <functional>

namespace talvor {

// Starts `body` on a plain detached thread. A thread that cannot be created
// is a fatal error, "failed to spawn thread" (a crash report, then abort).
void spawn_detached(std::function<void()> body);

}  // namespace talvor
