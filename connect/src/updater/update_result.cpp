#include "updater/update_result.h"

#include "client/utf8.h"

namespace talvor {

std::string api_error_text(const ApiError& error) {
  if (error.is<ApiError::Transport>())
    return "The update service cannot be reached. Check your internet connection and try again.";
  if (error.is<ApiError::Other>()) return "Something went wrong. Try again.";
  return error.as<ApiError::Api>().message;
}

std::string update_title_text(const Update& update) {
  std::string title =
      "Version " + update.version + " (build " + std::to_string(update.build_number) + ")";
  if (update.name && !update.name->empty()) title += " \u00B7 " + *update.name;
  return title;
}

std::string update_release_notes(const Update& update) {
  std::string lines;
  for (const ChangelogEntry& entry : update.changelog) {
    const std::string_view notes =
        utf8_valid(entry.notes) ? utf8_trim(entry.notes) : std::string_view(entry.notes);
    if (notes.empty()) continue;
    if (!lines.empty()) lines += '\n';
    lines += entry.version + ": " + std::string(notes);
  }
  if (!lines.empty()) return lines;
  return update.notes.value_or("");
}

}  // namespace talvor
