import QtQuick
import Talvor

// "Custom address": whether X-Plane's address and ports come from the fields
// below it. Switching saves the settings; the link hears of it only at the
// next reconnect (Reconnect, Retry or a mode choice).
ToggleSwitch {
    text: "Custom address"
    Binding on checked { value: AppState.custom_connection }
    onToggled: (on) => {
        AppState.custom_connection = on
        AppState.settings_changed()
    }
}
