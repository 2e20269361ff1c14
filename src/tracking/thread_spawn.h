#pragma once
#include <functional>

namespace talvor {

// Starts `body` on a plain detached thread. A thread that cannot be created
// ends the program with "failed to spawn thread".
void spawn_detached(std::function<void()> body);

}  // namespace talvor
