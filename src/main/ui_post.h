#pragma once
// The hand-off from worker threads to the UI thread.
#include "mapping/app_state_port.h"

class QObject;

namespace talvor {

// Queues each task on the application object, to run in the order posted once
// the event loop runs (tasks posted before it starts wait for it). A task runs
// only while `window` exists and only on the thread `window` belongs to; else
// it is released without running. With no application object the task is
// dropped at once.
UiPost ui_post_new(QObject* window);

}  // namespace talvor
