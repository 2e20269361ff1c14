// A program that faults on purpose, for the crash hook's tests:
//   talvor-crash-program MODE CRASH_DIR [send|quiet] [WAIT_MS]
// MODE: throw-main, throw-thread, throw-int, fatal, or start (the shell's
// start-up steps with their defaults, markers collected first, then a throw
// on the main thread), or pending-no-thread (the pending-report sender when
// no thread can be created).
// It is linked with -rdynamic so the report's stack names its functions.
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "crash/crash_delivery.h"
#include "crash/crash_hook.h"
#include "crash/crash_markers.h"
#include "crash/crash_reporting.h"

[[gnu::noinline]] void talvor_crash_program_throw() {
  throw std::runtime_error("boom from the test program");
}

[[gnu::noinline]] void talvor_crash_program_throw_int() { throw 42; }

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: talvor-crash-program MODE CRASH_DIR [send|quiet] [WAIT_MS]\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string dir = argv[2];
  const bool send = argc > 3 && std::string(argv[3]) == "send";
  talvor::crash_markers_set_folder(dir);
  if (mode == "start") talvor::crash_markers_collect();
  auto config = talvor::crash_reporter_new(talvor::kCrashApp, talvor::kCrashVersion, dir);
  if (argc > 4) config.wait = std::chrono::milliseconds(std::stol(argv[4]));
  if (send) config.uploader = talvor::crash_report_upload_now;
  talvor::crash_hook_install(config);
  if (mode == "throw-main" || mode == "start") talvor_crash_program_throw();
  if (mode == "throw-int") talvor_crash_program_throw_int();
  if (mode == "throw-thread") {
    std::thread t(talvor_crash_program_throw);
    t.join();
  }
  if (mode == "pending-no-thread") {
    // A default stack larger than the address space: every new thread fails.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::size_t{1} << 46);
    pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
    auto client = std::make_shared<const talvor::ConnectClient>(talvor::connect_client_from_env());
    talvor::crash_reports_pending_start(client, true);
  }
  if (mode == "fatal") talvor::fatal_error("the test program gave up");  // fatal-error line
  return 3;
}
