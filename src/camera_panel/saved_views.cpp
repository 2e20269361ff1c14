#include "camera_panel/saved_views.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "client/utf8.h"
#include "mapping/unicode_text.h"
#include "settings/json_form.h"
#include "settings/settings_saver.h"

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

// File names are at most 255 bytes, and "<name>.json.bad" must fit too.
constexpr std::size_t kMaxStemBytes = 255 - std::char_traits<char>::length(".json.bad");

bool loads(const std::string& text) { return utf8_valid(text) && saved_cameras_from_json(text).ok(); }

}  // namespace

std::filesystem::path saved_views_path(const std::filesystem::path& cameras_dir, std::string_view aircraft) {
  std::u32string name;
  for (char32_t c : utf8_decode(aircraft)) {
    name.push_back(unicode_is_letter_or_digit(c) || c == U' ' || c == U'-' || c == U'_' ? c : U'_');
  }
  std::string file = unicode_trim(utf8_encode(name));
  if (file.size() > kMaxStemBytes) {
    // A longer name could never be written: cut it at a character boundary.
    file = unicode_trim(std::string_view(file).substr(0, utf8_prefix_length(file, kMaxStemBytes)));
  }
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

  return write_file_replacing(target, saved_cameras_to_json(views));
}

}  // namespace talvor
