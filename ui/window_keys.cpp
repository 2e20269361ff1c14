#include "ui/window_keys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "hotkeys/hotkey_text.h"
#include "ui/app_state.h"
#include "ui/x11_keymap.h"

namespace talvor {
namespace {

bool is_control_text(const QString& text) {
  return text.size() == 1 && (text[0].unicode() < 0x20 || text[0].unicode() == 0x7f);
}

}  // namespace

QString window_key_text(int toolkit_key, const QString& event_text) {
  if (!event_text.isEmpty() && !is_control_text(event_text)) return event_text;
  return QString::fromStdString(toolkit_key_text(toolkit_key));
}

bool window_key_press(AppState& state, const WindowKey& key) {
  // A capture takes every key; the shell decides what each one means.
  if (state.shortcut_capture_slot() >= 0) {
    state.shortcut_key_pressed(key.text, key.ctrl, key.alt, key.shift, key.meta);
    return true;
  }
  const QString& t = key.text;
  if (t == QStringLiteral("\x1b")) {
    // One layer per press, innermost first.
    if (state.settings_open()) {
      if (state.presets_open()) {
        state.set_presets_open(false);
      } else if (state.advanced_visible()) {
        state.set_advanced_visible(false);
      } else {
        state.set_settings_open(false);
      }
      return true;
    }
    if (state.cameras_open()) {
      if (!state.learning_action().isEmpty()) state.controller_learn_cancel();
      state.set_cameras_open(false);
      return true;
    }
    return false;
  }
  if (t == QStringLiteral(" ")) {
    state.tracking_recenter();
  } else if (t == QStringLiteral("p") || t == QStringLiteral("P")) {
    state.start_pause_toggle();
  } else if (t == QStringLiteral("-") || t == QStringLiteral("_")) {
    state.intervention_step(-1);
  } else if (t == QStringLiteral("=") || t == QStringLiteral("+")) {
    state.intervention_step(1);
  } else if (t == QStringLiteral("0")) {
    state.intervention_reset();
  } else {
    return false;
  }
  return true;
}

WindowKeyHandler::WindowKeyHandler(QQuickItem* parent) : QQuickItem(parent) {
  setActiveFocusOnTab(true);
  connect(this, &QQuickItem::focusChanged, this, &WindowKeyHandler::follow_focus);
  follow_focus();
}

AppState* WindowKeyHandler::state() const {
  QQmlEngine* engine = qmlEngine(this);
  return engine ? AppState::of(*engine) : nullptr;
}

// Without the focus it looks at each press (and passes it on); with it,
// presses go straight to the controls below.
void WindowKeyHandler::follow_focus() {
  setAcceptedMouseButtons(hasFocus() ? Qt::NoButton : Qt::AllButtons);
}

bool WindowKeyHandler::event(QEvent* event) {
  // During a capture the window's own shortcuts must not take a combination
  // before it reaches the capture.
  if (event->type() == QEvent::ShortcutOverride) {
    AppState* s = state();
    if (s && s->shortcut_capture_slot() >= 0) {
      event->accept();
      return true;
    }
  }
  return QQuickItem::event(event);
}

void WindowKeyHandler::keyPressEvent(QKeyEvent* event) {
  AppState* s = state();
  if (!s) {
    event->ignore();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  WindowKey key;
  key.ctrl = mods.testFlag(Qt::ControlModifier);
  key.alt = mods.testFlag(Qt::AltModifier);
  key.shift = mods.testFlag(Qt::ShiftModifier);
  key.meta = mods.testFlag(Qt::MetaModifier);
  QString text = event->text();
  // Shift changes the key's character ("!" for 1), which forms no shortcut;
  // the capture wants the key itself with Shift set.
  if (key.shift && s->shortcut_capture_slot() >= 0) {
    const QString plain = x11_unshifted_key_text(event->nativeScanCode(), event->nativeModifiers());
    if (!plain.isEmpty()) text = plain;
  }
  key.text = window_key_text(event->key(), text);
  event->setAccepted(window_key_press(*s, key));
}

void WindowKeyHandler::mousePressEvent(QMouseEvent* event) {
  // Ignored either way, so the press goes on to the control under the
  // pointer, which may take the focus itself (a text field does).
  event->ignore();
  if (hasFocus()) return;
  // A focused field pressed on keeps the focus: losing it, even for the
  // length of the press, would drop the selection a Shift+click extends.
  QQuickWindow* w = window();
  QQuickItem* focused = w ? w->activeFocusItem() : nullptr;
  if (focused && focused != this && !focused->isAncestorOf(this) &&
      focused->contains(focused->mapFromScene(event->scenePosition()))) {
    return;
  }
  forceActiveFocus(Qt::MouseFocusReason);
}

}  // namespace talvor
