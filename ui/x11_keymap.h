#pragma once
// The X keyboard map, for what the toolkit's key events leave out.
#include <QString>

namespace talvor {

// The text of an X key code at the first shift level of its group: "1" for
// the key that types "!" with Shift. Letters come in upper case, as key codes
// write them. Empty off X11 and where that level holds no printable Latin-1
// character. `state` is the event's native modifier state (it holds the
// keyboard group).
QString x11_unshifted_key_text(unsigned keycode, unsigned state);

}  // namespace talvor
