#include "main/demo_mode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace talvor {

namespace {

constexpr std::array<std::pair<std::string_view, DemoWord>, 15> kWords{{
    {"help", DemoWord::Help},
    {"diag", DemoWord::Diag},
    {"menu", DemoWord::Menu},
    {"xhint", DemoWord::Xhint},
    {"camera", DemoWord::Camera},
    {"update", DemoWord::Update},
    {"running", DemoWord::Running},
    {"windows", DemoWord::Windows},
    {"presets", DemoWord::Presets},
    {"offline", DemoWord::Offline},
    {"xcamera", DemoWord::Xcamera},
    {"settings", DemoWord::Settings},
    {"advanced", DemoWord::Advanced},
    {"cameratab", DemoWord::Cameratab},
    {"connection", DemoWord::Connection},
}};

}  // namespace

std::optional<std::string> demo_mode_value(const EnvReader& read_env) { return read_env("TLVR_DEMO"); }

std::vector<DemoWord> demo_words(std::string_view value) {
  std::vector<DemoWord> words;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(',', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view piece = value.substr(start, end - start);
    for (const auto& [text, word] : kWords) {
      if (piece == text && std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
    }
    start = end + 1;
  }
  return words;
}

bool demo_sim_connected(std::string_view value) { return value.find("offline") == std::string_view::npos; }

}  // namespace talvor
