// talvor-render-glyph IN.svg OUT.png [SIZE]: renders a drawing to a square
// RGBA PNG (200 px unless told), for the pictures the window embeds as PNGs.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: talvor-render-glyph IN.svg OUT.png [SIZE]\n");
    return 2;
  }
  const int size = argc == 4 ? std::atoi(argv[3]) : 200;
  if (size <= 0 || size > 4096) {
    std::fprintf(stderr, "talvor-render-glyph: size must be 1 to 4096\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QImageReader reader(QString::fromLocal8Bit(argv[1]));
  reader.setScaledSize(QSize(size, size));
  QImage image = reader.read();
  if (image.isNull()) {
    std::fprintf(stderr, "talvor-render-glyph: %s: %s\n", argv[1], qPrintable(reader.errorString()));
    return 1;
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "talvor-render-glyph: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
