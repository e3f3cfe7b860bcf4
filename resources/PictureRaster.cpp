// Build tool: draws pictures once, at build time, into raw pixels that the program shows
// as they are, so that no start-up spends its milliseconds drawing vectors.
// Usage: quorvel_picture_raster FOLDER ENTRY...
//   ENTRY is SVG=NAME=SIZE, SIZE being WxH (pixels) or xN (N times the drawing's own
//   size), with ",opaque" for a picture without transparency. Each goes to FOLDER/NAME
//   in the form pictures::Prerendered reads (see RasterFormat.h).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

#include "resources/RasterFormat.h"

namespace {

bool Draw(const QString& folder, const QString& entry) {
  const QStringList parts = entry.split(QLatin1Char('='));
  if (parts.size() != 3) return false;
  QString size = parts[2];
  const bool opaque = size.endsWith(QStringLiteral(",opaque"));
  if (opaque) size.chop(7);
  QSvgRenderer renderer;
  if (!renderer.load(parts[0]) || !renderer.isValid()) return false;
  QSize pixels;
  if (size.startsWith(QLatin1Char('x'))) {
    pixels = renderer.defaultSize() * size.mid(1).toInt();
  } else {
    const QStringList sides = size.split(QLatin1Char('x'));
    if (sides.size() == 2) pixels = QSize(sides[0].toInt(), sides[1].toInt());
  }
  if (pixels.isEmpty()) return false;
  // The same drawing as the program's own: antialiased, on black when opaque.
  QImage image(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  image.fill(opaque ? Qt::black : Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
  }
  QFile out(QDir(folder).filePath(parts[1]));
  const QByteArray header = pictures::raster::Header(image);
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(header) == header.size() &&
         out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) ==
             image.sizeInBytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "uso: %s PASTA SVG=NOME=TAMANHO...\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    if (!Draw(folder, QString::fromLocal8Bit(argv[i]))) {
      std::fprintf(stderr, "%s: não foi possível desenhar\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
