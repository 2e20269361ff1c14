#pragma once
// The window's key handler: an invisible item over the content area that
// gives the window its single-key shortcuts, closes one sheet layer per
// Escape and, while a shortcut row waits for a combination, hands every key
// to the shell.
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace talvor {

class AppState;

// One key press as the handler reads it.
struct WindowKey {
  QString text;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
};

// The text a key press goes by: the event's own text, or the key code's text
// where the event's text is empty or a control character (with Ctrl held,
// X11 reports Ctrl+H as Backspace's character).
QString window_key_text(int toolkit_key, const QString& event_text);

// Acts on one key press; true when the key is consumed.
bool window_key_press(AppState& state, const WindowKey& key);

// Takes the keyboard focus with a press over it while it lacks the focus; every
// press goes on to what lies below all the same.
class WindowKeyHandler : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit WindowKeyHandler(QQuickItem* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  AppState* state() const;
  void follow_focus();
};

}  // namespace talvor
