#pragma once
// The installer's download: a plain GET (http or https, also for redirects)
// written into a partial file in a folder of this user's own, checked for its
// size and SHA-256 digest and then renamed to its final name.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace talvor {

// Receives the downloaded fraction, 0 to 1, once per change of the whole
// percentage.
using UpdateProgressSink = std::function<void(float)>;

struct UpdateInstallOptions {
  std::chrono::milliseconds connect_limit{15000};
  long max_redirects = 10;
  // Less than one byte a second for this long ends the download.
  std::chrono::milliseconds stall_time{30000};
};

// Where an update's installer goes: `file` and its partial `part` in `folder`.
struct UpdateDownloadPath {
  std::filesystem::path folder;
  std::filesystem::path file;
  std::filesystem::path part;
};

struct UpdateDownloadRequest {
  std::string url;
  std::optional<std::uint64_t> size;  // the body must have exactly this many bytes
  std::string sha256;                 // expected digest, lower-case hexadecimal
  UpdateDownloadPath path;
};

inline constexpr const char* kUpdateIncomplete = "The download is incomplete. Try again.";

// Nothing once `path.file` holds the verified bytes; else the text for the
// user, and no partial file is left behind.
std::optional<std::string> update_download(const UpdateDownloadRequest& request,
                                           const UpdateProgressSink& progress,
                                           const UpdateInstallOptions& options);

}  // namespace talvor
