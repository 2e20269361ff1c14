#include "x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <thread>

namespace talvor::test {

namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

bool title_is(Display* d, Window w, const std::string& title) {
  XTextProperty prop{};
  if (!XGetWMName(d, w, &prop) || !prop.value) return false;
  const bool same = std::string(reinterpret_cast<const char*>(prop.value), prop.nitems) == title;
  XFree(prop.value);
  return same;
}

bool is_viewable(Display* d, Window w) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

std::optional<Window> search(Display* d, Window w, const std::string& title) {
  if (title_is(d, w, title) && is_viewable(d, w)) return w;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) found = search(d, children[i], title);
  if (children) XFree(children);
  return found;
}

// The program makes and drops windows of its own while the search walks the
// tree: a window gone meanwhile is not the one sought, not a reason to exit.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

struct IgnoreXErrors {
  IgnoreXErrors() : previous(XSetErrorHandler(ignore_x_error)) {}
  ~IgnoreXErrors() { XSetErrorHandler(previous); }
  XErrorHandler previous;
};

int g_probe_error = 0;
int record_x_error(Display*, XErrorEvent* event) {
  g_probe_error = event->error_code;
  return 0;
}

}  // namespace

std::optional<std::uint64_t> x11_find_window(const std::string& display, const std::string& title,
                                             std::chrono::milliseconds timeout) {
  DisplayPtr d(XOpenDisplay(display.c_str()));
  if (!d) return std::nullopt;
  const IgnoreXErrors ignore;
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto w = search(d.get(), DefaultRootWindow(d.get()), title)) return *w;
    if (std::chrono::steady_clock::now() > until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool x11_send_delete_window(const std::string& display, std::uint64_t window) {
  DisplayPtr d(XOpenDisplay(display.c_str()));
  if (!d) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(d.get(), window, False, NoEventMask, &event);
  XSync(d.get(), False);
  return sent != 0;
}

static_assert(kX11Control == ControlMask && kX11Alt == Mod1Mask);

bool x11_key_grabbed_elsewhere(const std::string& display, const std::string& keysym, unsigned modifiers) {
  DisplayPtr d(XOpenDisplay(display.c_str()));
  if (!d) return false;
  const KeySym sym = XStringToKeysym(keysym.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d.get(), sym);
  if (code == 0) return false;
  const Window root = DefaultRootWindow(d.get());
  g_probe_error = 0;
  const XErrorHandler previous = XSetErrorHandler(record_x_error);
  XGrabKey(d.get(), code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
  XUngrabKey(d.get(), code, modifiers, root);
  XSync(d.get(), False);
  XSetErrorHandler(previous);
  return g_probe_error == BadAccess;
}

}  // namespace talvor::test
