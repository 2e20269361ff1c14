#include "mapping/sim_access.h"

namespace talvor {

std::vector<std::optional<double>> SimAccess::read_joystick_buttons(const std::vector<std::int32_t>& buttons) {
  std::vector<std::optional<double>> values;
  values.reserve(buttons.size());
  for (std::int32_t b : buttons) {
    if (b < 0 || b >= kJoystickButtonCount) {
      values.emplace_back();
    } else {
      values.push_back(read_dataref_value(std::string(kJoystickButtonArray) + "[" + std::to_string(b) + "]"));
    }
  }
  return values;
}

}  // namespace talvor
