// X11 shortcut facility: passive key grabs on the root window of a display
// connection of our own. A grab matches the modifier state exactly, so every
// combination is grabbed four times: plain, with NumLock, with CapsLock and
// with both. Errors of XGrabKey arrive asynchronously; a failed grab (another
// client holds it) shows as BadAccess in the error handler after XSync.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "native/hotkey_facility.h"

namespace talvor {
namespace {

// The error handler is process-wide and other libraries (the UI toolkit among
// them) install their own: ours is in place only around our own grabs, takes
// only errors of our connection and hands every other error to the handler it
// replaced.
std::mutex g_trap_mutex;
std::atomic<Display*> g_trap_display{nullptr};
std::atomic<int> g_trap_error{0};
std::atomic<XErrorHandler> g_previous_handler{nullptr};

int trap_handler(Display* display, XErrorEvent* event) {
  if (display == g_trap_display.load()) {
    int expected = 0;
    g_trap_error.compare_exchange_strong(expected, event->error_code);
    return 0;
  }
  XErrorHandler previous = g_previous_handler.load();
  return previous != nullptr ? previous(display, event) : 0;
}

// Runs the requests of `body` with errors of `display` trapped; returns the
// first error code, 0 when none.
template <class F>
int with_errors_trapped(Display* display, F&& body) {
  std::lock_guard<std::mutex> lock(g_trap_mutex);
  XSync(display, False);  // earlier errors are not ours to report here
  g_trap_error = 0;
  g_trap_display = display;
  g_previous_handler = XSetErrorHandler(trap_handler);
  body();
  XSync(display, False);
  XSetErrorHandler(g_previous_handler.load());
  g_trap_display = nullptr;
  return g_trap_error.load();
}

KeySym keysym_of(HotkeyKey key) {
  switch (key) {
    case HotkeyKey::Tab: return XK_Tab;
    case HotkeyKey::End: return XK_End;
    case HotkeyKey::Home: return XK_Home;
    case HotkeyKey::Space: return XK_space;
    case HotkeyKey::Enter: return XK_Return;
    case HotkeyKey::Delete: return XK_Delete;
    case HotkeyKey::Insert: return XK_Insert;
    case HotkeyKey::PageUp: return XK_Page_Up;
    case HotkeyKey::PageDown: return XK_Page_Down;
    case HotkeyKey::ArrowUp: return XK_Up;
    case HotkeyKey::ArrowDown: return XK_Down;
    case HotkeyKey::ArrowLeft: return XK_Left;
    case HotkeyKey::ArrowRight: return XK_Right;
    case HotkeyKey::Backspace: return XK_BackSpace;
    case HotkeyKey::Apostrophe: return XK_apostrophe;
    case HotkeyKey::Comma: return XK_comma;
    case HotkeyKey::Minus: return XK_minus;
    case HotkeyKey::Period: return XK_period;
    case HotkeyKey::Slash: return XK_slash;
    case HotkeyKey::Semicolon: return XK_semicolon;
    case HotkeyKey::Equal: return XK_equal;
    case HotkeyKey::BracketLeft: return XK_bracketleft;
    case HotkeyKey::Backslash: return XK_backslash;
    case HotkeyKey::BracketRight: return XK_bracketright;
    case HotkeyKey::Backquote: return XK_grave;
    default: break;
  }
  const auto k = static_cast<unsigned>(key);
  if (k >= static_cast<unsigned>(HotkeyKey::Digit0) && k <= static_cast<unsigned>(HotkeyKey::Digit9)) {
    return XK_0 + (k - static_cast<unsigned>(HotkeyKey::Digit0));
  }
  if (k >= static_cast<unsigned>(HotkeyKey::A) && k <= static_cast<unsigned>(HotkeyKey::Z)) {
    return XK_a + (k - static_cast<unsigned>(HotkeyKey::A));
  }
  if (k >= static_cast<unsigned>(HotkeyKey::F1) && k <= static_cast<unsigned>(HotkeyKey::F24)) {
    return XK_F1 + (k - static_cast<unsigned>(HotkeyKey::F1));
  }
  return NoSymbol;
}

constexpr unsigned kMatchedModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned x_modifiers(std::uint32_t modifiers) {
  unsigned mask = 0;
  if (modifiers & kHotkeyAlt) mask |= Mod1Mask;
  if (modifiers & kHotkeyControl) mask |= ControlMask;
  if (modifiers & kHotkeyShift) mask |= ShiftMask;
  if (modifiers & kHotkeySuper) mask |= Mod4Mask;
  return mask;
}

unsigned numlock_mask(Display* display) {
  const KeyCode numlock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  unsigned mask = 0;
  if (map != nullptr && numlock != 0) {
    for (int mod = 0; mod < 8 && mask == 0; ++mod) {
      for (int i = 0; i < map->max_keypermod; ++i) {
        if (map->modifiermap[mod * map->max_keypermod + i] == numlock) {
          mask = 1u << mod;
          break;
        }
      }
    }
  }
  if (map != nullptr) XFreeModifiermap(map);
  return mask;
}

std::string error_text(Display* display, int code) {
  char buffer[256] = {};
  XGetErrorText(display, code, buffer, sizeof buffer);
  return buffer;
}

class X11HotkeyFacility final : public HotkeyFacility {
 public:
  explicit X11HotkeyFacility(Display* display)
      : display_(display), root_(DefaultRootWindow(display)) {
    const unsigned numlock = numlock_mask(display);
    std::set<unsigned> variants{0u, numlock, static_cast<unsigned>(LockMask),
                                numlock | static_cast<unsigned>(LockMask)};
    locks_.assign(variants.begin(), variants.end());
    // Held keys repeat as presses without releases, so a held shortcut
    // counts as one press.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
  }

  ~X11HotkeyFacility() override {
    for (const Grab& grab : grabs_) ungrab(grab);
    XCloseDisplay(display_);
  }

  Result<void> register_hotkey(const HotkeyCombo& combo) override {
    for (const Grab& grab : grabs_) {
      if (grab.combo == combo) return make_error("already registered");
    }
    const KeySym sym = keysym_of(combo.key);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (code == 0) {
      return make_error("no key on this keyboard gives " + std::string(sym == NoSymbol ? "it" : XKeysymToString(sym)));
    }
    const Grab grab{combo, code, x_modifiers(combo.modifiers)};
    const int error = with_errors_trapped(display_, [&] {
      for (unsigned lock : locks_) {
        XGrabKey(display_, grab.code, grab.modifiers | lock, root_, False, GrabModeAsync, GrabModeAsync);
      }
    });
    if (error != 0) {
      ungrab(grab);  // only our own variants go; another client's grab stays
      return make_error(error_text(display_, error));
    }
    grabs_.push_back(grab);
    return {};
  }

  Result<void> unregister_hotkey(const HotkeyCombo& combo) override {
    for (auto it = grabs_.begin(); it != grabs_.end(); ++it) {
      if (it->combo == combo) {
        const int error = ungrab(*it);
        held_.erase(combo.id());
        grabs_.erase(it);
        if (error != 0) return make_error(error_text(display_, error));
        return {};
      }
    }
    return make_error("not registered");
  }

  std::optional<HotkeyEvent> next_event() override {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == KeyPress) {
        const unsigned mods = event.xkey.state & kMatchedModifiers;
        for (const Grab& grab : grabs_) {
          if (grab.code == event.xkey.keycode && grab.modifiers == mods) {
            if (held_.insert(grab.combo.id()).second) return HotkeyEvent{grab.combo.id(), true};
            break;  // auto-repeat of a held shortcut
          }
        }
      } else if (event.type == KeyRelease) {
        // The modifiers may be let go first: a release matches by key alone.
        for (const Grab& grab : grabs_) {
          if (grab.code == event.xkey.keycode && held_.erase(grab.combo.id()) != 0) {
            return HotkeyEvent{grab.combo.id(), false};
          }
        }
      }
    }
    return std::nullopt;
  }

 private:
  struct Grab {
    HotkeyCombo combo;
    KeyCode code;
    unsigned modifiers;
  };

  int ungrab(const Grab& grab) {
    return with_errors_trapped(display_, [&] {
      for (unsigned lock : locks_) XUngrabKey(display_, grab.code, grab.modifiers | lock, root_);
    });
  }

  Display* display_;
  Window root_;
  std::vector<unsigned> locks_;
  std::vector<Grab> grabs_;
  std::set<std::uint32_t> held_;
};

}  // namespace

Result<std::unique_ptr<HotkeyFacility>> hotkey_facility_create_x11(const char* display_name) {
  const char* shown = display_name != nullptr ? display_name : std::getenv("DISPLAY");
  if (shown == nullptr || *shown == '\0') {
    return make_error("no X display (DISPLAY is not set)");
  }
  Display* display = XOpenDisplay(shown);
  if (display == nullptr) {
    return make_error("cannot open the X display \"" + std::string(shown) + "\"");
  }
  return std::unique_ptr<HotkeyFacility>(new X11HotkeyFacility(display));
}

}  // namespace talvor
