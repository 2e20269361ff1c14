#include "crash/crash_markers.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

namespace talvor {

namespace {

std::mutex g_folder_mu;
std::optional<std::filesystem::path> g_folder;
std::atomic<std::uint32_t> g_counter{0};

std::optional<std::filesystem::path> folder() {
  std::lock_guard lk(g_folder_mu);
  return g_folder;
}

}  // namespace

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
  const auto dir = folder();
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

}  // namespace talvor
