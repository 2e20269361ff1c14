#include "ui/x11_keymap.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Last: its macros (None, Bool, ...) clash with Qt's headers.
#include <X11/XKBlib.h>

namespace talvor {

QString x11_unshifted_key_text(unsigned keycode, unsigned state) {
#if QT_CONFIG(xcb)
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display || keycode < 8 || keycode > 255) return {};
  const auto code = static_cast<KeyCode>(keycode);
  const unsigned group = (state >> 13) & 3;
  KeySym sym = XkbKeycodeToKeysym(display, code, group, 0);
  if (sym == NoSymbol && group != 0) sym = XkbKeycodeToKeysym(display, code, 0, 0);
  // Latin-1 key symbols are their own code points.
  const bool printable = (sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff);
  if (!printable) return {};
  if (sym >= 'a' && sym <= 'z') sym -= 'a' - 'A';
  return QString(QChar(static_cast<char16_t>(sym)));
#else
  (void)keycode;
  (void)state;
  return {};
#endif
}

}  // namespace talvor
