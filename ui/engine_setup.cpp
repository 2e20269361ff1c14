#include "ui/engine_setup.h"

#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickImageProvider>

#include <cstdio>
#include <memory>
#include <mutex>

#include "ui/app_state.h"

namespace talvor {
namespace {

// The design names fonts that Linux does not have; these stand in for them.
constexpr char kFontAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same">
    <family>Menlo</family>
    <prefer><family>DejaVu Sans Mono</family></prefer>
  </alias>
  <alias binding="same">
    <family>SF Pro Rounded</family>
    <prefer><family>Inter</family></prefer>
  </alias>
</fontconfig>
)";

void setup_fonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(),
                                        reinterpret_cast<const FcChar8*>(kFontAliases), FcTrue)) {
      std::fprintf(stderr, "[ui] could not add the font aliases\n");
    }
  });
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QFont font = QGuiApplication::font();
    if (font.families() != QStringList{QStringLiteral("Inter")}) {
      font.setFamilies({QStringLiteral("Inter")});
      QGuiApplication::setFont(font);
    }
  }
}

// "thumbnail/<generation>/<row>" from the AppState's thumbnail lists.
class PictureProvider final : public QQuickImageProvider {
 public:
  explicit PictureProvider(std::shared_ptr<ThumbnailStore> store)
      : QQuickImageProvider(QQuickImageProvider::Image), store_(std::move(store)) {}

  QImage requestImage(const QString& id, QSize* size, const QSize& requested) override {
    QImage image;
    const QStringList parts = id.split(u'/');
    bool generation_ok = false;
    bool row_ok = false;
    if (parts.size() == 3 && parts[0] == QLatin1String("thumbnail")) {
      const quint64 generation = parts[1].toULongLong(&generation_ok);
      const int row = parts[2].toInt(&row_ok);
      if (generation_ok && row_ok) image = store_->find(generation, row);
    }
    // A source of a list that was replaced meanwhile: draw nothing, quietly.
    if (image.isNull()) {
      image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
    } else if (requested.width() > 0 && requested.height() > 0) {
      image = image.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (size) *size = image.size();
    return image;
  }

 private:
  std::shared_ptr<ThumbnailStore> store_;
};

}  // namespace

AppState& setup_engine(QQmlEngine& engine) {
  setup_fonts();
  engine.addImportPath(QStringLiteral("qrc:/"));
  AppState& state = *AppState::of(engine);
  if (!engine.imageProvider(QStringLiteral("talvor"))) {
    engine.addImageProvider(QStringLiteral("talvor"), new PictureProvider(state.thumbnail_store()));
  }
  return state;
}

}  // namespace talvor
