#include "updater/update_check.h"

#include <thread>
#include <utility>

#include "client/http_lines.h"
#include "crash/crash_hook.h"

namespace talvor {

UpdateQuery update_query_for_build(std::string_view current, std::string_view build_text) {
  UpdateQuery q;
  q.current = std::string(current);
  q.build = decimal_u64(build_text);
  return q;
}

UpdateCheckResult update_check_request(const ConnectClient& client, const UpdateQuery& query) {
  ConnectRequest request;
  request.method = ConnectRequest::Method::Get;
  request.path = "/updates/" + query.platform;
  request.query.emplace_back("current", query.current);
  if (query.arch) request.query.emplace_back("arch", *query.arch);
  if (query.build) request.query.emplace_back("build", std::to_string(*query.build));
  if (query.stable_channel) request.query.emplace_back("channel", "stable");

  auto reply = client.call(request, update_reply_read);
  if (!reply) return reply.error();
  if (!reply->update_available) return UpdateNone{};
  if (!reply->update) return ApiError::other("update without details");
  auto update = update_read(*reply->update);
  if (!update) return update.error();
  return std::move(*update);
}

void update_check_spawn(std::shared_ptr<const ConnectClient> client, UpdateQuery query,
                        std::function<void(UpdateCheckResult)> done) {
  connect_spawn_detached([client = std::move(client), query = std::move(query), done = std::move(done)] {
    UpdateCheckResult result = update_check_request(*client, query);
    if (done) done(std::move(result));
  });
}

void update_scheduler_run(const UpdateSchedulerOptions& options,
                          const std::function<void()>& start_check) {
  const auto sleep = [&](std::chrono::milliseconds d) {
    if (options.sleep) return options.sleep(d);
    std::this_thread::sleep_for(d);
    return true;
  };
  while (sleep(options.first_delay)) {
    start_check();
    if (!sleep(options.interval)) break;
  }
}

void update_scheduler_spawn(UpdateSchedulerOptions options, std::function<void()> start_check) {
  connect_spawn_detached([options = std::move(options), start_check = std::move(start_check)] {
    update_scheduler_run(options, start_check);
  });
}

}  // namespace talvor
