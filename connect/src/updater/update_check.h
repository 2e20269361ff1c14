#pragma once
// The update check: one GET to the maker's service asking whether a newer
// build exists, run on a thread of its own, manually or by the scheduler
// (5 s after start, then each time a further 6 h and 5 s have passed).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/connect_client.h"
#include "native/platform_info.h"
#include "updater/update_reply.h"

namespace talvor {

// The parameters of one check.
struct UpdateQuery {
  std::string platform = platform_info().os;  // part of the request path
  std::optional<std::string> arch = platform_info().arch;
  std::string current;                 // the running version
  std::optional<std::uint64_t> build;  // the running build number
  bool stable_channel = false;         // adds channel=stable
};

// The query for the running version and the build's number text (an
// optional "+" and decimal digits; anything else leaves the build out).
UpdateQuery update_query_for_build(std::string_view current, std::string_view build_text);

struct UpdateNone {};

// No update, the update on offer, or why the check failed.
using UpdateCheckResult = std::variant<UpdateNone, Update, ApiError>;

// The request: GET .../updates/<platform>?current=..&arch=..&build=.., its
// reply read as the service's answer.
UpdateCheckResult update_check_request(const ConnectClient& client, const UpdateQuery& query);

// Runs one check on a detached thread of its own and hands its result to
// `done` there. A thread that cannot be started ends the program.
void update_check_spawn(std::shared_ptr<const ConnectClient> client, UpdateQuery query,
                        std::function<void(UpdateCheckResult)> done);

struct UpdateSchedulerOptions {
  std::chrono::milliseconds first_delay{5000};
  std::chrono::milliseconds interval{21'600'000};
  // Waits for the given time; false ends the scheduler (only a test's wait
  // says so). Empty: the thread sleeps.
  std::function<bool(std::chrono::milliseconds)> sleep;
};

// The scheduler's body: wait `first_delay`, start a check, wait `interval`,
// and again, while the process lives. It never waits for a check.
void update_scheduler_run(const UpdateSchedulerOptions& options,
                          const std::function<void()>& start_check);

// Runs the scheduler on a detached thread. A thread that cannot be started
// ends the program.
void update_scheduler_spawn(UpdateSchedulerOptions options, std::function<void()> start_check);

}  // namespace talvor
