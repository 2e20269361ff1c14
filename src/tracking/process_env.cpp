#include "tracking/process_env.h"

#include "client/connect_client.h"

namespace talvor {

std::optional<std::string> read_env_text(const char* name) { return connect_env_text(name); }

std::chrono::steady_clock::time_point steady_now() { return std::chrono::steady_clock::now(); }

}  // namespace talvor
