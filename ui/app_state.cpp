#include "ui/app_state.h"

#include <QQmlEngine>

namespace talvor {

AppState::AppState(QQmlEngine& engine) : QObject(&engine) {}

AppState* AppState::of(QQmlEngine& engine) {
  if (auto* state = engine.findChild<AppState*>(QString(), Qt::FindDirectChildrenOnly)) {
    return state;
  }
  auto* state = new AppState(engine);
  // Without this QML would take the singleton for its own and delete it.
  QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
  return state;
}

AppState* AppState::create(QQmlEngine* qml, QJSEngine*) { return of(*qml); }

void AppState::reset_to_initial() {
#define TALVOR_RESET(type, name, initial) set_##name(initial);
  TALVOR_APP_STATE_PROPERTIES(TALVOR_RESET)
  TALVOR_APP_STATE_LISTS(TALVOR_RESET)
#undef TALVOR_RESET
}

}  // namespace talvor
