#include "crash/crash_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "native/platform_info.h"

namespace talvor {

namespace fs = std::filesystem;

std::int64_t crash_clock_now() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return std::max<std::int64_t>(0, s.count());
}

std::string crash_os_line() {
  const PlatformInfo& platform = platform_info();
  return "os: " + platform.os + " " + platform.arch + "\n";
}

std::vector<fs::path> crash_logs_list_sorted(const fs::path& dir) {
  struct Entry {
    std::optional<fs::file_time_type> time;
    fs::path path;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != ".log") continue;
    std::error_code tec;
    const auto t = it->last_write_time(tec);
    entries.push_back({tec ? std::nullopt : std::optional(t), p});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.time != b.time) return !a.time || (b.time && *a.time < *b.time);
    return a.path < b.path;  // compares component by component
  });
  std::vector<fs::path> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back(std::move(e.path));
  return out;
}

void crash_logs_keep_newest(const fs::path& dir, std::size_t keep) {
  const auto logs = crash_logs_list_sorted(dir);
  for (std::size_t i = 0; i + keep < logs.size(); ++i) ::unlink(logs[i].c_str());
}

fs::path crash_log_free_name(const fs::path& dir, const std::function<std::string()>& stem_at) {
  for (unsigned n = 0;; ++n) {
    std::string name = stem_at();
    if (n > 0) name += "-" + std::to_string(n);
    fs::path candidate = dir / (name + ".log");
    std::error_code ec;
    // Any entry counts as taken, a dangling link included.
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

bool crash_file_write(const fs::path& path, std::string_view text, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (ok && sync && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  return ok;
}

std::optional<std::string> crash_file_read(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {  // a folder, or an I/O error
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace talvor
