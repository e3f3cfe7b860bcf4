// Build tool: draws the splash artwork once, at build time, into raw 32-bit pixels that
// the program shows as they are, so that no start-up spends its first milliseconds
// drawing vectors. Usage: quorvel_splash_raster IN.svg OUT WIDTH HEIGHT
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "uso: %s ENTRADA.svg SAIDA LARGURA ALTURA\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QSvgRenderer renderer;
  if (!renderer.load(QString::fromLocal8Bit(argv[1])) || !renderer.isValid()) {
    std::fprintf(stderr, "%s: figura inválida\n", argv[1]);
    return 1;
  }
  // The same drawing as the program's own of an opaque picture: black ground, antialiased.
  QImage image(std::atoi(argv[3]), std::atoi(argv[4]), QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) !=
          image.sizeInBytes()) {
    std::fprintf(stderr, "%s: não foi possível gravar\n", argv[2]);
    return 1;
  }
  return 0;
}
