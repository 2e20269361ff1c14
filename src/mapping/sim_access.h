#pragma once
// What the controller buttons and the camera panels use of the simulator
// link: single dataref values, joystick buttons and commands. The link's
// implementation is sim_link_access (sim_link_access.h); tests may stand in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "native/result.h"

namespace talvor {

// X-Plane's joystick buttons: one read-only int array, counted from 0.
inline constexpr const char* kJoystickButtonArray = "sim/joystick/joystick_button_values";
inline constexpr std::int32_t kJoystickButtonCount = 3200;

class SimAccess {
 public:
  virtual ~SimAccess() = default;
  // The dataref's value when the simulator gave one.
  virtual std::optional<double> read_dataref_value(const std::string& name) = 0;
  virtual Result<void> run_command(const std::string& path) = 0;
  // The values of these buttons, in order; nothing for a button that could
  // not be read (or lies outside the array).
  virtual std::vector<std::optional<double>> read_joystick_buttons(const std::vector<std::int32_t>& buttons);
};

}  // namespace talvor
