#pragma once
// Demo mode: TLVR_DEMO set (to any valid text, also an empty one) keeps the
// workers that reach outside from starting and puts the window into prepared
// states named by the value's comma-separated words.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

enum class DemoWord {
  Help,
  Diag,
  Menu,
  Xhint,
  Camera,
  Update,
  Running,
  Windows,
  Presets,
  Offline,
  Xcamera,
  Settings,
  Advanced,
  Cameratab,
  Connection,
};

// Reads an environment variable as text: nothing when unset or not valid UTF-8.
using EnvReader = std::function<std::optional<std::string>(const char*)>;

// The value of TLVR_DEMO, or nothing in normal mode. Read afresh each call.
std::optional<std::string> demo_mode_value(const EnvReader& read_env);

// The words of a demo value in the order they first appear; pieces are taken
// exactly as they stand (no trimming, no case folding) and repeats count once.
std::vector<DemoWord> demo_words(std::string_view value);

// Whether the window shows the simulator as connected in demo mode: "offline"
// anywhere in the whole value says no.
bool demo_sim_connected(std::string_view value);

}  // namespace talvor
