#include "resources/Pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QResource>
#include <QSvgRenderer>
#include <cerrno>

#include "platform/rtl/Exceptions.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be called
// from inside namespace pictures.
static void InitBundledResources() {
  Q_INIT_RESOURCE(resources);
  Q_INIT_RESOURCE(startup_pictures);
}

namespace pictures {

namespace {

const QString kIconFolder = QStringLiteral(":/icons/");
const QString kSplashPath = QStringLiteral(":/splash.svg");
// The splash drawn at build time, 32-bit pixels row after row.
const QString kSplashPixels = QStringLiteral(":/splash.rgb32");

// A name is a bare file name; a folder in it would reach outside the icon set.
bool ValidName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString PathOf(const QString& name) {
  return kIconFolder + name + QStringLiteral(".svg");
}

[[noreturn]] void RaiseUnknown(const QString& name) {
  throw EInOutError(QStringLiteral("Figura não encontrada: \"%1\"").arg(name), ENOENT);
}

// Fails loudly rather than handing out an empty picture that would go unnoticed.
void LoadOrRaise(QSvgRenderer& renderer, const QString& path, const QString& name) {
  if (!ValidName(name) || !QFile::exists(path)) RaiseUnknown(name);
  if (!renderer.load(path) || !renderer.isValid())
    throw EInOutError(QStringLiteral("Figura inválida: \"%1\"").arg(name), EINVAL);
}

// An opaque picture (the splash) is drawn on an opaque pixmap, which the window then
// copies instead of blending.
QPixmap Render(QSvgRenderer& renderer, const QSize& logicalSize, qreal ratio, bool opaque = false) {
  QPixmap pixmap(logicalSize * ratio);
  pixmap.fill(opaque ? Qt::black : Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
  }
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

QPixmap RenderFile(const QString& path, const QString& name, const QSize& size, bool opaque = false) {
  Init();
  QSvgRenderer renderer;
  LoadOrRaise(renderer, path, name);
  const QSize logical = size.isEmpty() ? renderer.defaultSize() : size;
  return Render(renderer, logical, qApp ? qApp->devicePixelRatio() : 1.0, opaque);
}

}  // namespace

void Init() {
  static const bool done = [] {
    InitBundledResources();
    return true;
  }();
  (void)done;
}

QStringList Names() {
  Init();
  QStringList names;
  for (const QString& file : QDir(kIconFolder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
    names << file.chopped(4);
  return names;
}

bool Exists(const QString& name) {
  Init();
  return ValidName(name) && QFile::exists(PathOf(name));
}

QSize NativeSize(const QString& name) {
  Init();
  QSvgRenderer renderer;
  LoadOrRaise(renderer, PathOf(name), name);
  return renderer.defaultSize();
}

QIcon Icon(const QString& name) {
  Init();
  QSvgRenderer renderer;
  LoadOrRaise(renderer, PathOf(name), name);
  const QSize size = renderer.defaultSize();
  QIcon icon;
  icon.addPixmap(Render(renderer, size, 1.0));
  icon.addPixmap(Render(renderer, size, 2.0));
  return icon;
}

QPixmap Pixmap(const QString& name, const QSize& size) {
  return RenderFile(PathOf(name), name, size);
}

namespace {

QIcon RenderApplicationIcon() {
  Init();
  const QString name = QStringLiteral("app");
  QSvgRenderer renderer;
  LoadOrRaise(renderer, PathOf(name), name);
  QIcon icon;
  // Every window sends each size to the X server: larger ones cost each window start-up a
  // millisecond, and desktops take the large icon from the installed SVG instead.
  for (int side : {16, 24, 32, 48, 64}) icon.addPixmap(Render(renderer, QSize(side, side), 1.0));
  return icon;
}

// Every window carries the application icon: drawn once, at its seven sizes, and kept
// with the application object, so that the login window does not draw it again after
// the splash.
class ApplicationIconHolder : public QObject {
 public:
  static const QIcon& Icon() {
    static QPointer<ApplicationIconHolder> holder;
    if (holder.isNull()) {
      auto* made = new ApplicationIconHolder(RenderApplicationIcon());
      made->setParent(QCoreApplication::instance());
      holder = made;
    }
    return holder->icon_;
  }

 private:
  explicit ApplicationIconHolder(QIcon icon) : icon_(std::move(icon)) {}
  QIcon icon_;
};

}  // namespace

QIcon ApplicationIcon() {
  return ApplicationIconHolder::Icon();
}

QPixmap Splash() {
  // The pixels drawn at build time serve a screen of one device pixel per pixel; they are
  // stored uncompressed, so the image reads them in place.
  Init();
  const QResource pixels(kSplashPixels);
  const qint64 bytes = qint64(kSplashWidth) * kSplashHeight * 4;
  if ((qApp == nullptr || qApp->devicePixelRatio() == 1.0) && pixels.isValid() &&
      pixels.compressionAlgorithm() == QResource::NoCompression && pixels.size() == bytes)
    return QPixmap::fromImage(
        QImage(pixels.data(), kSplashWidth, kSplashHeight, kSplashWidth * 4, QImage::Format_RGB32));
  return RenderFile(kSplashPath, QStringLiteral("splash"), QSize(kSplashWidth, kSplashHeight), true);
}

}  // namespace pictures
