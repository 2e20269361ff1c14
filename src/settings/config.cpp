#include "settings/config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "settings/json_form.h"
#include "settings/settings_json.h"

namespace talvor {

std::filesystem::path config_dir() { return config_dir(system_known_folders()); }

std::filesystem::path config_dir(const KnownFolders& folders) {
  if (const char* dir = std::getenv("TLVR_CONFIG_DIR")) return std::filesystem::path(dir);
  if (auto roaming = folders.roaming_app_data()) return *roaming / "talvor";
  return std::filesystem::path("talvor");
}

std::filesystem::path settings_file() { return config_dir() / "settings.json"; }

Result<Saved> read_settings_file(const std::filesystem::path& file) {
  // Plain system calls: the stream library throws on some read errors
  // (a folder in the file's place).
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return make_error("cannot open " + file.string() + ": " + std::strerror(errno));
  std::string text;
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int err = errno;
      ::close(fd);
      return make_error("cannot read " + file.string() + ": " + std::strerror(err));
    }
  }
  ::close(fd);
  if (!utf8_valid(text)) return make_error(file.string() + " is not UTF-8");
  return settings_from_json(text);
}

Saved load_settings() {
  auto saved = read_settings_file(settings_file());
  return saved.ok() ? std::move(saved).value() : settings_defaults();
}

}  // namespace talvor
