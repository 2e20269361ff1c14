#include "settings/saved_cameras.h"

#include <type_traits>

#include "settings/json_form.h"

namespace talvor {

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, Attitude>
void visit_fields(Self& a, F&& f) {
  f("roll", a.roll);
  f("heading", a.heading);
  f("pitch", a.pitch);
}
constexpr bool fields_required(const Attitude*) { return true; }

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, Coord>
void visit_fields(Self& c, F&& f) {
  f("x", c.x);
  f("y", c.y);
  f("z", c.z);
}
constexpr bool fields_required(const Coord*) { return true; }

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, PovJson>
void visit_fields(Self& p, F&& f) {
  f("attitude", p.attitude);
  f("coord", p.coord);
}
constexpr bool fields_required(const PovJson*) { return true; }

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, SavedCamera>
void visit_fields(Self& c, F&& f) {
  f("identifier", c.identifier);
  f("name", c.name);
  f("pov", c.pov);
}
constexpr bool fields_required(const SavedCamera*) { return true; }

std::string saved_cameras_to_json(const std::vector<SavedCamera>& cameras) {
  std::string out;
  write_json_value(out, cameras, 0);
  return out;
}

Result<std::vector<SavedCamera>> saved_cameras_from_json(std::string_view text) {
  JsonReader reader(text, JsonReader::IntegerToFloat::through_double);
  std::vector<SavedCamera> cameras;
  if (!read_json_value(reader, cameras, 0) || !reader.expect_end()) {
    return make_error("saved views: " + reader.error());
  }
  return cameras;
}

}  // namespace talvor
