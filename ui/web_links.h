#pragma once
// The product's web addresses, settings of the build (TALVOR_SITE_URL and
// TALVOR_COMMUNITY_INVITE_URL). QML reads them as WebLinks.site_address and
// WebLinks.community_invite_address.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace talvor {

class WebLinks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // "https://" and the host, no trailing slash: pages append "/support" etc.
  Q_PROPERTY(QString site_address READ site_address CONSTANT)
  Q_PROPERTY(QString community_invite_address READ community_invite_address CONSTANT)

 public:
  using QObject::QObject;
  static QString site_address();
  static QString community_invite_address();
};

}  // namespace talvor
