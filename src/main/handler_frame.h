#pragma once
// How the shell's handlers hold the window: weakly, with the identity of the
// UI thread. Run on another thread or after the window is gone, the body does
// not run and the window's state is left alone.
#include <utility>

#include "main/shell_window.h"

namespace talvor {

// A callback handler that calls body(state, args...) while the window lives.
template <class Body>
auto on_window(ShellHandle window, Body body) {
  return [window = std::move(window), body = std::move(body)](auto... args) {
    if (auto w = ui_window(window)) body(w->state(), std::move(args)...);
  };
}

}  // namespace talvor
