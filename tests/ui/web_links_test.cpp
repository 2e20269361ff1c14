// The web addresses are the build's settings, and QML reads the same texts.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

#include "ui/engine_setup.h"
#include "ui/web_links.h"

namespace talvor {
namespace {

TEST(WebLinks, FromTheBuildSettingsIntoQml) {
  EXPECT_EQ(WebLinks::default_site_address().toStdString(), TALVOR_SITE_URL);
  EXPECT_EQ(WebLinks::default_community_invite_address().toStdString(), TALVOR_COMMUNITY_INVITE_URL);

  QQmlEngine engine;
  setup_engine(engine);
  QQmlComponent component(&engine);
  component.setData(
      "import QtQml\nimport Talvor\nQtObject {\n"
      "  property string site: WebLinks.site_address\n"
      "  property string invite: WebLinks.community_invite_address\n}",
      QUrl());
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  EXPECT_EQ(object->property("site").toString().toStdString(), TALVOR_SITE_URL);
  EXPECT_EQ(object->property("invite").toString().toStdString(), TALVOR_COMMUNITY_INVITE_URL);
}

}  // namespace
}  // namespace talvor
