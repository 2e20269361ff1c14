#include "crash/crash_report.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "client/utf8.h"

namespace talvor {

namespace fs = std::filesystem;

CrashReportConfig crash_reporter_new(std::string app, std::string version, fs::path dir) {
  CrashReportConfig config;
  config.app = std::move(app);
  config.version = std::move(version);
  config.dir = std::move(dir);
  return config;
}

std::string crash_report_text(const CrashReportConfig& config, const CrashFault& fault, std::string_view thread,
                              std::string_view backtrace, std::int64_t seconds) {
  std::string t;
  t += "app: " + utf8_repaired(config.app) + "\n";
  t += "version: " + utf8_repaired(config.version) + "\n";
  t += "build: " + (config.build ? std::to_string(*config.build) : std::string("-")) + "\n";
  t += crash_os_line();
  t += "time: " + std::to_string(seconds < 0 ? 0 : seconds) + "\n";
  t += "thread: " + utf8_repaired(thread) + "\n";
  t += "panic: " + (fault.message ? utf8_repaired(*fault.message) : std::string("non-string panic payload")) + "\n";
  t += "at: " + utf8_repaired(fault.file) + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + "\n";
  t += "\nbacktrace:\n";
  t += utf8_repaired(backtrace);
  if (t.back() != '\n') t += '\n';
  return t;
}

std::string crash_report_cut(std::string text, std::size_t max_bytes) {
  text.resize(utf8_prefix_length(text, max_bytes));
  return text;
}

std::string crash_thread_name() {
  return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid() ? "main" : "unnamed";
}

namespace {

std::string hex(std::uintptr_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%zx", static_cast<std::size_t>(v));
  return buf;
}

// "name (module+0x1f)", or "module+0x1f" where the module exports no name.
std::string frame_text(void* pc) {
  // A return address may point just past a call that never returns, into
  // the next function: look up the call itself.
  const auto at = reinterpret_cast<std::uintptr_t>(pc);
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(at - 1), &info) || !info.dli_fname) return hex(at);
  const std::string module = fs::path(info.dli_fname).filename().string();
  if (!info.dli_sname || !info.dli_saddr)
    return module + "+" + hex(at - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
  int status = 0;
  char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : info.dli_sname;
  std::free(demangled);
  return name + " (" + module + "+" + hex(at - reinterpret_cast<std::uintptr_t>(info.dli_saddr)) + ")";
}

}  // namespace

[[gnu::noinline]] std::string crash_backtrace_text() {
  void* frames[128];
  const int n = ::backtrace(frames, 128);
  // Start at the caller: what comes before it is this function and, in
  // checked builds, the sanitizer's wrapper of backtrace().
  int first = 0;
  for (int i = 0; i < n; ++i)
    if (frames[i] == __builtin_return_address(0)) {
      first = i;
      break;
    }
  std::string out;
  for (int i = first; i < n; ++i) {
    const std::string index = std::to_string(i - first);
    out += std::string(index.size() < 4 ? 4 - index.size() : 0, ' ') + index + ": " + frame_text(frames[i]) + "\n";
  }
  return out;
}

void crash_report_deliver(const std::function<void(const fs::path&)>& uploader, const fs::path& path,
                          std::chrono::milliseconds wait) {
  struct Signal {
    std::mutex mu;
    std::condition_variable cv;
    bool raised = false;
  };
  auto signal = std::make_shared<Signal>();
  try {
    std::thread([signal, uploader, path] {
      try {
        uploader(path);
      } catch (...) {
        // A failed upload leaves the report for the next start.
      }
      std::lock_guard lock(signal->mu);
      signal->raised = true;
      signal->cv.notify_all();
    }).detach();
  } catch (...) {
    return;  // no thread: the report waits for the next start
  }
  std::unique_lock lock(signal->mu);
  signal->cv.wait_for(lock, wait, [&] { return signal->raised; });
}

std::optional<fs::path> crash_report_on_panic(const CrashReportConfig& config, const CrashFault& fault) {
  try {
    const CrashClock now = config.clock ? config.clock : CrashClock(crash_clock_now);
    const std::string text =
        crash_report_cut(crash_report_text(config, fault, crash_thread_name(), crash_backtrace_text(), now()));
    std::error_code ec;
    fs::create_directories(config.dir, ec);
    if (ec || !fs::is_directory(config.dir, ec)) return std::nullopt;
    const fs::path path = crash_log_free_name(config.dir, [&] { return "crash-" + std::to_string(now()); });
    if (!crash_file_write(path, text, true)) return std::nullopt;
    crash_logs_keep_newest(config.dir, kCrashReportsKept);
    if (config.uploader) crash_report_deliver(config.uploader, path, config.wait);
    return path;
  } catch (...) {
    return std::nullopt;  // out of memory while faulting: the previous hook still reports
  }
}

}  // namespace talvor
