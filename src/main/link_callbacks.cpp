#include "main/link_callbacks.h"

#include "ui/app_state.h"

namespace talvor {

LinkSettings link_settings_from_ui(const AppState& s) {
  return LinkSettings{s.xplane_host().toStdString(), s.xplane_port().toStdString(),
                      s.xplane_udp_port().toStdString(), s.connection_mode(),
                      s.custom_connection()};
}

bool open_link_allowed(const QString& text) {
  return text.size() >= 8 && text.startsWith(QStringLiteral("https://"));
}

void install_link_handlers(AppState& state, const ShellContext& ctx) {
  state.set_xplane_reconnect_handler([window = ctx.window, link = ctx.link] {
    if (auto w = ui_window(window)) xplane_link_configure(link, link_settings_from_ui(w->state()));
    xplane_link_request_reconnect(link);
  });
  state.set_open_link_handler([opener = ctx.opener](const QString& text) {
    // A failure to open is not the user's to see.
    if (opener && open_link_allowed(text)) (void)opener->open(text.toStdString());
  });
}

}  // namespace talvor
