#pragma once
// Saved simulator views: the records of one aircraft's view file and its text.
#include <string>
#include <string_view>
#include <vector>

#include "native/result.h"

namespace talvor {

// Angles of the pilot's-head view in degrees, roll first.
struct Attitude {
  float roll = 0.0f;
  float heading = 0.0f;
  float pitch = 0.0f;

  bool operator==(const Attitude&) const = default;
};

// Head position in the simulator's units.
struct Coord {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  bool operator==(const Coord&) const = default;
};

struct PovJson {
  Attitude attitude;
  Coord coord;

  bool operator==(const PovJson&) const = default;
};

// One saved view: the seat's identifier ("pilot"), its display name at the
// time ("Pilot") and the point of view.
struct SavedCamera {
  std::string identifier;
  std::string name;
  PovJson pov;

  bool operator==(const SavedCamera&) const = default;
};

// The file's text: "[]" for no views, otherwise the pretty form; no line break
// at the end. A NaN is written as 0.0 and an infinity as the largest float of
// its sign. Cannot fail.
std::string saved_cameras_to_json(const std::vector<SavedCamera>& cameras);

// Every field of every record is required; any fault fails the whole text.
Result<std::vector<SavedCamera>> saved_cameras_from_json(std::string_view text);

}  // namespace talvor
