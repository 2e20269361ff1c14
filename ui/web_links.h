#pragma once
// The product's web addresses, settings of the build (TALVOR_SITE_URL and
// TALVOR_COMMUNITY_INVITE_URL). QML reads them as WebLinks.site_address and
// WebLinks.community_invite_address; each engine's copy starts at the build's
// values and may be changed (tests do), and every page built on it follows.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace talvor {

class WebLinks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // "https://" and the host, no trailing slash: pages append "/support" etc.
  Q_PROPERTY(QString site_address MEMBER site_address_ NOTIFY site_addressChanged)
  Q_PROPERTY(QString community_invite_address MEMBER community_invite_address_ NOTIFY
                 community_invite_addressChanged)

 public:
  using QObject::QObject;
  // The build's settings.
  static QString default_site_address();
  static QString default_community_invite_address();

 signals:
  void site_addressChanged();
  void community_invite_addressChanged();

 private:
  QString site_address_ = default_site_address();
  QString community_invite_address_ = default_community_invite_address();
};

}  // namespace talvor
