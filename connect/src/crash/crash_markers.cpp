#include "crash/crash_markers.h"

#include "client/utf8.h"
#include "crash/crash_files.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace talvor {

namespace {

std::mutex g_folder_mu;
std::optional<std::filesystem::path> g_folder;
std::atomic<std::uint32_t> g_counter{0};

}  // namespace

std::optional<std::filesystem::path> crash_markers_folder() {
  std::lock_guard lk(g_folder_mu);
  return g_folder;
}

void crash_markers_set_folder(std::filesystem::path path) {
  std::lock_guard lk(g_folder_mu);
  g_folder = std::move(path);
}

CrashMarker& CrashMarker::operator=(CrashMarker&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    other.path_.reset();
  }
  return *this;
}

void CrashMarker::release() noexcept {
  if (!path_) return;
  const std::filesystem::path path = std::move(*path_);
  path_.reset();
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

CrashMarker crash_marker_begin(std::string_view step) {
  const auto dir = crash_markers_folder();
  if (!dir) return {};
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);  // a failure shows when writing
  const std::uint32_t n = g_counter.fetch_add(1);
  auto path = *dir / ("in-progress-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".txt");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return {};
  out.write(step.data(), static_cast<std::streamsize>(step.size()));
  out.close();
  if (!out) {
    std::filesystem::remove(path, ec);
    return {};
  }
  return CrashMarker(std::move(path));
}

std::string crash_native_report_text(std::string_view step, std::int64_t seconds) {
  std::string t = "app: talvor-desktop\nversion: 1.0.0\n" + crash_os_line();
  t += "time: " + std::to_string(seconds < 0 ? 0 : seconds) + "\n";
  t += "panic: the app was killed while: " + std::string(utf8_trim(step)) + "\n";
  t += "at: native crash without a panic report of the app's own, found at the next launch\n";
  return t;
}

void crash_markers_collect(const std::function<std::int64_t()>& clock) {
  const auto dir = crash_markers_folder();
  if (!dir) return;
  const auto now = clock ? clock : std::function<std::int64_t()>(crash_clock_now);
  // Names first: the loop adds reports to the folder it reads.
  std::vector<std::filesystem::path> markers;
  std::error_code ec;
  std::filesystem::directory_iterator it(*dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (utf8_valid(name) && name.size() >= 12 && name.starts_with("in-progress-") && name.ends_with(".txt"))
      markers.push_back(it->path());
  }
  for (const auto& marker : markers) {
    std::string step = crash_file_read(marker).value_or("");
    if (!utf8_valid(step)) step.clear();
    const std::int64_t seconds = now();
    const auto report = crash_log_free_name(*dir, [&] { return "crash-" + std::to_string(seconds) + "-native"; });
    crash_file_write(report, crash_native_report_text(step, seconds), false);
    ::unlink(marker.c_str());
  }
}

}  // namespace talvor
