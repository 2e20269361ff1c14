#pragma once
// Finding and clicking items of the shell's own window, as a user's mouse
// would (the events go to the window, which delivers them).
#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace talvor::test {

// The item named `name` in the visual tree under `under` (Loader items and
// repeated rows are visual children, not always object children).
inline QQuickItem* find_item(QQuickItem* under, const char* name) {
  if (!under) return nullptr;
  for (QQuickItem* child : under->childItems()) {
    if (child->objectName() == QLatin1String(name)) return child;
    if (QQuickItem* found = find_item(child, name)) return found;
  }
  return nullptr;
}

// Presses and releases `button` at `at`, in window coordinates.
inline void click_at(QQuickWindow& window, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF global = window.mapToGlobal(at);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, at, global, button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
  }
}

// Clicks the middle of `item`.
inline void click(QQuickWindow& window, QQuickItem& item, Qt::MouseButton button = Qt::LeftButton) {
  click_at(window, item.mapToScene(QPointF(item.width() / 2, item.height() / 2)), button);
}

}  // namespace talvor::test
