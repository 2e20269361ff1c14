#pragma once
// Installing the update on offer: a store page or any other kind opens in the
// browser; a "file" is downloaded, verified and started, after which the
// program quits so that the installer can replace it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "updater/update_download.h"
#include "updater/update_reply.h"

namespace talvor {

// What the installer asks of the desktop; each call gives nothing on
// success, else the error text.
struct UpdateOpener {
  // Opens a web address in the browser.
  std::function<std::optional<std::string>(const std::string& address)> open_address;
  // Starts a downloaded, verified local file with its program.
  std::function<std::optional<std::string>(const std::filesystem::path& file)> launch_file;
};

struct UpdateInstallOutcome {
  enum class Kind {
    Done,              // `text` for the user (state 4)
    InstallerStarted,  // the program quits
    Failed,            // `text` for the user (state 6)
  };
  Kind kind = Kind::Failed;
  std::string text;

  static UpdateInstallOutcome done(std::string text) { return {Kind::Done, std::move(text)}; }
  static UpdateInstallOutcome started() { return {Kind::InstallerStarted, {}}; }
  static UpdateInstallOutcome failed(std::string text) { return {Kind::Failed, std::move(text)}; }
  bool operator==(const UpdateInstallOutcome&) const = default;
};

// The product's name, as the download path uses it.
inline constexpr std::string_view kUpdateAppName = "Talvor";

// A version fit to be part of a file name: 1 to 64 of A-Z a-z 0-9 . _ + -,
// not beginning with ".".
bool update_version_is_file_name(std::string_view version);

// The extension, without its dot, that the installer is saved with on the
// system `os`: "exe" on Windows, which starts installers by that name;
// elsewhere the desktop picks the program by the name the maker gave the
// file, so the extension of the download address's last path segment when
// that segment is a safe file name (A-Z a-z 0-9 . _ + -) and the extension is
// 1 to 64 characters and not "part"; else none.
std::string update_file_extension(std::string_view os, std::string_view download_url);

// In `temp`: the folder "<name in lower case>-update" holding
// "<name>-<version>" with the extension for `os` (".exe" on Windows) and its
// partial "<name>-<version>.part", where the name keeps only the application
// name's ASCII letters and digits.
UpdateDownloadPath update_download_path(const Update& update, std::string_view app_name,
                                        const std::filesystem::path& temp, std::string_view os);

// Starts the verified installer through the opener.
UpdateInstallOutcome update_launch_installer(const std::filesystem::path& file,
                                             const UpdateOpener& opener);

// Installs `update`; the download goes under the system's temporary folder.
// One installation at a time: a call while another runs fails at once.
UpdateInstallOutcome updater_install(const Update& update, std::string_view app_name,
                                     const UpdateProgressSink& progress, const UpdateOpener& opener,
                                     const UpdateInstallOptions& options = {});

}  // namespace talvor
