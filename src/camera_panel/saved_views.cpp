#include "camera_panel/saved_views.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "mapping/unicode_text.h"
#include "settings/json_form.h"

namespace talvor {
namespace {

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

bool loads(const std::string& text) { return utf8_valid(text) && saved_cameras_from_json(text).ok(); }

Result<void> write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

std::filesystem::path saved_views_path(const std::filesystem::path& cameras_dir, std::string_view aircraft) {
  std::u32string name;
  for (char32_t c : utf8_decode(aircraft)) {
    name.push_back(unicode_is_letter_or_digit(c) || c == U' ' || c == U'-' || c == U'_' ? c : U'_');
  }
  std::string file = unicode_trim(utf8_encode(name));
  if (file.empty()) file = "unknown";
  return cameras_dir / std::filesystem::path(file + ".json");
}

std::vector<SavedCamera> saved_views_load(const std::filesystem::path& cameras_dir, std::string_view aircraft) {
  const auto text = read_file(saved_views_path(cameras_dir, aircraft));
  if (!text || !utf8_valid(*text)) return {};
  auto views = saved_cameras_from_json(*text);
  if (!views) return {};
  return std::move(views.value());
}

Result<void> saved_views_save(const std::filesystem::path& cameras_dir, std::string_view aircraft,
                              const std::vector<SavedCamera>& views) {
  std::error_code ec;
  std::filesystem::create_directories(cameras_dir, ec);  // a failure shows when writing
  const std::filesystem::path target = saved_views_path(cameras_dir, aircraft);

  if (std::filesystem::is_regular_file(target, ec)) {
    const auto old = read_file(target);
    if (!old || !loads(*old)) {
      // Keep what could not be read rather than lose it to this write.
      std::filesystem::path bad = target;
      bad += ".bad";
      std::filesystem::rename(target, bad, ec);
    }
  }

  std::string temp = target.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return make_error("cannot create a file in " + cameras_dir.string() + ": " + std::strerror(errno));
  ::fchmod(fd, 0644);  // as an ordinary write would leave it, not mkstemp's 0600
  Result<void> written = write_all(fd, saved_cameras_to_json(views));
  if (written && ::fsync(fd) != 0) written = make_error(std::strerror(errno));
  ::close(fd);
  if (written) {
    std::filesystem::rename(temp, target, ec);
    if (ec) written = make_error("cannot replace " + target.string() + ": " + ec.message());
  }
  if (!written) ::unlink(temp.c_str());
  return written;
}

}  // namespace talvor
