#pragma once
// The row records of AppState's list models. visit_fields(row, f) calls
// f(name, field) for every field in order; the names are the model's roles.
#include <QString>

#include <type_traits>

namespace talvor {

// One preset as the menus list it.
struct PresetEntry {
  QString name;
  bool custom = false;
  bool operator==(const PresetEntry&) const = default;
};

// One custom-camera seat and whether a view is saved for it.
struct SeatSlot {
  QString label;
  bool saved = false;
  bool operator==(const SeatSlot&) const = default;
};

// One row of the Controller page's command list.
struct CommandEntry {
  QString button;  // "Button N", empty when none is assigned
  QString category;
  QString id;
  QString label;
  int kind = 0;
  bool learning = false;
  bool category_start = false;
  bool operator==(const CommandEntry&) const = default;
};

// The controller button of one camera action.
struct CameraActionButton {
  QString button;
  QString id;
  bool operator==(const CameraActionButton&) const = default;
};

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, PresetEntry>
void visit_fields(Self& r, F&& f) {
  f("name", r.name);
  f("custom", r.custom);
}

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, SeatSlot>
void visit_fields(Self& r, F&& f) {
  f("label", r.label);
  f("saved", r.saved);
}

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, CommandEntry>
void visit_fields(Self& r, F&& f) {
  f("button", r.button);
  f("category", r.category);
  f("id", r.id);
  f("label", r.label);
  f("kind", r.kind);
  f("learning", r.learning);
  f("category_start", r.category_start);
}

template <class Self, class F>
  requires std::is_same_v<std::remove_const_t<Self>, CameraActionButton>
void visit_fields(Self& r, F&& f) {
  f("button", r.button);
  f("id", r.id);
}

}  // namespace talvor
