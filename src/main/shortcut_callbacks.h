#pragma once
// The seven system-wide shortcuts as the Controller page edits them: the
// capture of a new combination and the list of their texts. UI thread only.
#include <QString>

#include "main/shell_context.h"

namespace talvor {

class AppState;

// Shows each shortcut slot's text, in slot order.
void shortcut_rows_refresh(SettingsStore& store, AppState& state);

// One key press while a slot waits for its combination: Escape ends the
// capture, Backspace or Delete clears the slot, a key that forms a shortcut
// takes the slot (and leaves any other slot that had it); a key that forms
// none leaves the capture running.
void cb_shortcut_key_pressed(SettingsStore& store, AppState& state, const QString& key_text,
                             bool ctrl, bool alt, bool shift, bool meta);

// shortcut_capture_start and shortcut_key_pressed; neither does anything
// without the window.
void install_shortcut_handlers(AppState& state, const ShellContext& ctx);

}  // namespace talvor
