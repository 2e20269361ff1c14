#pragma once
// Crash reports reach the maker as "bug" feedback items whose diagnostics are
// the whole report; an accepted report is deleted, any other stays for the
// next start.
#include <filesystem>
#include <string>
#include <string_view>

#include "client/connect_client.h"

namespace talvor {

// The report's fault message: the rest of its first line that begins with
// "panic: ", or "panic" when no line does.
std::string crash_report_fault_message(std::string_view report);

// Sends one report; true when the service accepted it (the file is then
// deleted). An unreadable or non-UTF-8 file is not sent.
bool crash_report_send_file(const ConnectClient& client, const std::filesystem::path& path);

// The pending-report thread's body: every report of the crash folder, oldest
// first, until the first that is not accepted.
void crash_reports_send_pending(const ConnectClient& client);

// The crash hook's uploader: sends `path` with a client of its own.
void crash_report_upload_now(const std::filesystem::path& path);

}  // namespace talvor
