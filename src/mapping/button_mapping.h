#pragma once
// One simulator joystick button that runs an action of the action table.
#include <cstdint>
#include <string>

namespace talvor {

struct ButtonMapping {
  std::string command;      // action id
  std::int32_t button = 0;  // button number
  bool operator==(const ButtonMapping&) const = default;
};

}  // namespace talvor
