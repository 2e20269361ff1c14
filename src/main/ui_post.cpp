#include "main/ui_post.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <utility>

namespace talvor {

UiPost ui_post_new(QObject* window) {
  return [guard = QPointer<QObject>(window)](std::function<void()> task) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !task) return;
    QMetaObject::invokeMethod(
        app,
        [guard, task = std::move(task)] {
          // Read on the UI thread, where the window is destroyed, so the
          // check cannot race with its end.
          if (guard.isNull() || guard->thread() != QThread::currentThread()) return;
          task();
        },
        Qt::QueuedConnection);
  };
}

}  // namespace talvor
