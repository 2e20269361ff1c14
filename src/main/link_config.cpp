#include "main/link_config.h"

namespace talvor {

void xplane_link_configure(const XPlaneLink& link, const LinkSettings& settings) {
  xplane_link_set_address(link, settings.host, settings.port);
  xplane_link_set_udp_port(link, settings.udp_port);
  const auto mode = static_cast<std::uint8_t>(static_cast<std::uint32_t>(settings.connection_mode) & 0xFFu);
  link.mode->store(mode);
  if (mode == static_cast<std::uint8_t>(ConnectionMode::WebApi)) link.udp_active->store(false);
  if (mode == static_cast<std::uint8_t>(ConnectionMode::Udp)) link.udp_active->store(true);
  link.custom_connection->store(settings.custom_connection);
}

}  // namespace talvor
