#include "ui/web_links.h"

#include "ui/web_addresses.h"

namespace talvor {

QString WebLinks::default_site_address() { return QString::fromUtf8(kSiteAddress); }
QString WebLinks::default_community_invite_address() { return QString::fromUtf8(kCommunityInviteAddress); }

}  // namespace talvor
