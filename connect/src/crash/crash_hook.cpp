#include "crash/crash_hook.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "native/platform_info.h"

namespace talvor {

namespace {

// Installed configurations are never freed: a faulting thread may still be
// reading one while another call installs the next.
std::atomic<const CrashReportConfig*> g_config{nullptr};
std::atomic<std::terminate_handler> g_previous{nullptr};
std::mutex g_install_mu;
// A fault inside the hook itself goes straight to the ordinary course.
thread_local bool t_in_hook = false;

// Runs the installed hook once per thread with the fault `make_fault` gives.
template <class MakeFault>
void report(MakeFault make_fault) {
  if (t_in_hook) return;
  t_in_hook = true;
  try {
    if (const CrashReportConfig* config = g_config.load()) crash_report_on_panic(*config, make_fault());
  } catch (...) {
    // No memory left to describe the fault: the ordinary course still reports it.
  }
}

CrashFault fault_of_current_exception() {
  CrashFault fault;  // the source location of an exception is not known
  const std::exception_ptr e = std::current_exception();
  if (!e) {
    fault.message = "terminate called without an active exception";
    return fault;
  }
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    fault.message = x.what();
  } catch (const std::string& s) {
    fault.message = s;
  } catch (const char* s) {
    fault.message = s ? std::string(s) : std::string();
  } catch (...) {
  }
  return fault;
}

[[noreturn]] void on_terminate() {
  report(fault_of_current_exception);
  if (const std::terminate_handler previous = g_previous.load()) previous();
  std::abort();
}

}  // namespace

void crash_hook_install(CrashReportConfig config) {
  std::lock_guard lock(g_install_mu);
  // Asked now, so that a fault's report only reads it.
  (void)platform_info();
  g_config.store(new CrashReportConfig(std::move(config)));
  static bool installed = false;
  if (!installed) {
    installed = true;
    g_previous.store(std::set_terminate(on_terminate));
  }
}

void fatal_error(std::string_view message, SourceLocation where) {
  report([&] { return CrashFault{std::string(message), where.file_name(), where.line(), where.column()}; });
  std::fprintf(stderr, "%.*s\n  at %s:%u:%u\n", static_cast<int>(message.size()), message.data(), where.file_name(),
               static_cast<unsigned>(where.line()), static_cast<unsigned>(where.column()));
  std::fflush(stderr);
  std::abort();
}

void connect_spawn_detached(std::function<void()> body, SourceLocation where) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    fatal_error("failed to spawn thread", where);
  }
}

}  // namespace talvor
