#include "crash/crash_delivery.h"

#include <unistd.h>

#include "client/feedback.h"
#include "client/utf8.h"
#include "crash/crash_files.h"
#include "crash/crash_markers.h"

namespace talvor {

std::string crash_report_fault_message(std::string_view report) {
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find('\n', start);
    const bool last = end == std::string_view::npos;
    std::string_view line = report.substr(start, last ? std::string_view::npos : end - start);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("panic: ")) return std::string(line.substr(7));
    if (last) break;
    start = end + 1;
  }
  return "panic";
}

bool crash_report_send_file(const ConnectClient& client, const std::filesystem::path& path) {
  const auto text = crash_file_read(path);
  if (!text || !utf8_valid(*text)) return false;
  auto id = feedback_send(client, "bug", "Crash report: " + crash_report_fault_message(*text), "1.0.0", std::nullopt,
                          *text);
  if (!id) return false;
  ::unlink(path.c_str());
  return true;
}

void crash_reports_send_pending(const ConnectClient& client) {
  const auto dir = crash_markers_folder();
  if (!dir) return;
  for (const auto& path : crash_logs_list_sorted(*dir))
    if (!crash_report_send_file(client, path)) return;
}

void crash_report_upload_now(const std::filesystem::path& path) {
  (void)crash_report_send_file(connect_client_from_env(), path);
}

}  // namespace talvor
