#include "updater/update_install.h"

#include <atomic>
#include <system_error>

#include "native/platform_info.h"

namespace talvor {

namespace {

std::atomic<bool> g_installing{false};

// Holds the one installation slot of the process while it lives.
class InstallSlot {
 public:
  InstallSlot() : held_(!g_installing.exchange(true)) {}
  ~InstallSlot() {
    if (held_) g_installing.store(false);
  }
  InstallSlot(const InstallSlot&) = delete;
  InstallSlot& operator=(const InstallSlot&) = delete;
  explicit operator bool() const { return held_; }

 private:
  bool held_;
};

bool ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Not empty, and only A-Z a-z 0-9 . _ + -.
bool safe_file_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!ascii_alnum(c) && c != '.' && c != '_' && c != '+' && c != '-') return false;
  }
  return true;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only https addresses are handed to the browser.
UpdateInstallOutcome open_in_browser(const std::string& address, const UpdateOpener& opener,
                                     std::string done) {
  if (!address.starts_with("https://"))
    return UpdateInstallOutcome::failed(
        "The update's address is not a secure (https) address, so it was not opened.");
  if (!opener.open_address) return UpdateInstallOutcome::failed("No browser can be opened here.");
  if (auto error = opener.open_address(address)) return UpdateInstallOutcome::failed(*error);
  return UpdateInstallOutcome::done(std::move(done));
}

UpdateInstallOutcome download_and_start(const Update& update, std::string_view app_name,
                                        const UpdateProgressSink& progress,
                                        const UpdateOpener& opener,
                                        const UpdateInstallOptions& options) {
  // The version comes from the service and becomes part of a path.
  if (!update_version_is_file_name(update.version))
    return UpdateInstallOutcome::failed("The update's version is not a valid file name.");
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) return UpdateInstallOutcome::failed(ec.message());
  UpdateDownloadRequest request;
  request.path = update_download_path(update, app_name, temp, platform_info().os);
  if (!update.sha256)
    return UpdateInstallOutcome::failed("The update has no checksum, so it cannot be verified.");
  request.url = update.download_url;
  request.size = update.size;
  for (char c : *update.sha256) request.sha256 += ascii_lower(c);
  if (auto error = update_download(request, progress, options))
    return UpdateInstallOutcome::failed(*error);
  return update_launch_installer(request.path.file, opener);
}

}  // namespace

bool update_version_is_file_name(std::string_view version) {
  return version.size() <= 64 && !version.starts_with('.') && safe_file_name(version);
}

std::string update_file_extension(std::string_view os, std::string_view download_url) {
  if (os == "windows") return "exe";
  std::string_view path = download_url.substr(0, download_url.find_first_of("?#"));
  const std::size_t scheme = path.find("://");
  if (scheme != std::string_view::npos) {
    const std::size_t slash = path.find('/', scheme + 3);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  const std::string_view segment = path.substr(path.rfind('/') + 1);
  const std::size_t dot = segment.rfind('.');
  if (!safe_file_name(segment) || dot == std::string_view::npos || dot == 0) return {};
  const std::string_view extension = segment.substr(dot + 1);
  if (extension.empty() || extension.size() > 64 || extension == "part") return {};
  return std::string(extension);
}

UpdateDownloadPath update_download_path(const Update& update, std::string_view app_name,
                                        const std::filesystem::path& temp, std::string_view os) {
  std::string name;
  for (char c : app_name)
    if (ascii_alnum(c)) name += c;
  std::string lower;
  for (char c : name) lower += ascii_lower(c);
  UpdateDownloadPath path;
  path.folder = temp / (lower + "-update");
  const std::string stem = name + "-" + update.version;
  const std::string extension = update_file_extension(os, update.download_url);
  path.file = path.folder / (extension.empty() ? stem : stem + "." + extension);
  path.part = path.folder / (stem + ".part");
  return path;
}

UpdateInstallOutcome update_launch_installer(const std::filesystem::path& file,
                                             const UpdateOpener& opener) {
  if (!opener.launch_file)
    return UpdateInstallOutcome::failed("Could not start the installer: nothing can start it here");
  if (auto error = opener.launch_file(file))
    return UpdateInstallOutcome::failed("Could not start the installer: " + *error);
  return UpdateInstallOutcome::started();
}

UpdateInstallOutcome updater_install(const Update& update, std::string_view app_name,
                                     const UpdateProgressSink& progress, const UpdateOpener& opener,
                                     const UpdateInstallOptions& options) {
  // Two installations would share one partial file.
  InstallSlot slot;
  if (!slot) return UpdateInstallOutcome::failed("An update is already being installed.");
  if (update.kind == "store")
    return open_in_browser(update.download_url, opener, "The store page opened.");
  if (update.kind == "file") return download_and_start(update, app_name, progress, opener, options);
  return open_in_browser(update.download_url, opener, "The download opened in your browser.");
}

}  // namespace talvor
