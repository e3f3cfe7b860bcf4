#include "resources/Pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QResource>
#include <QSvgRenderer>
#include <cerrno>
#include <iterator>

#include "platform/rtl/Exceptions.h"
#include "resources/RasterFormat.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be called
// from inside namespace pictures.
static void InitBundledResources() {
  Q_INIT_RESOURCE(resources);
  Q_INIT_RESOURCE(rasters);
}

namespace pictures {

namespace {

const QString kIconFolder = QStringLiteral(":/icons/");
const QString kSplashPath = QStringLiteral(":/splash.svg");
const QString kRasterFolder = QStringLiteral(":/raster/");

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

// The picture drawn at build time, when the screen has one device pixel per pixel; else
// a null pixmap.
QPixmap Drawn(const QString& rasterName) {
  if (qApp != nullptr && qApp->devicePixelRatio() != 1.0) return {};
  return QPixmap::fromImage(Prerendered(rasterName));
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

QImage Prerendered(const QString& rasterName) {
  Init();
  const QResource stored(kRasterFolder + rasterName);
  if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression) return {};
  return raster::Read(stored.data(), stored.size());
}

QSize NativeSize(const QString& name) {
  Init();
  if (ValidName(name)) {
    const QImage drawn = Prerendered(name + QStringLiteral("@1x"));
    if (!drawn.isNull()) return drawn.size();
  }
  QSvgRenderer renderer;
  LoadOrRaise(renderer, PathOf(name), name);
  return renderer.defaultSize();
}

QIcon Icon(const QString& name) {
  Init();
  if (ValidName(name)) {
    // Drawn at build time at its size and twice it: no drawing here.
    const QImage single = Prerendered(name + QStringLiteral("@1x"));
    QPixmap twice = QPixmap::fromImage(Prerendered(name + QStringLiteral("@2x")));
    if (!single.isNull() && !twice.isNull()) {
      twice.setDevicePixelRatio(2.0);
      QIcon icon;
      icon.addPixmap(QPixmap::fromImage(single));
      icon.addPixmap(twice);
      return icon;
    }
  }
  QSvgRenderer renderer;
  LoadOrRaise(renderer, PathOf(name), name);
  const QSize size = renderer.defaultSize();
  QIcon icon;
  icon.addPixmap(Render(renderer, size, 1.0));
  icon.addPixmap(Render(renderer, size, 2.0));
  return icon;
}

QPixmap Pixmap(const QString& name, const QSize& size) {
  if (ValidName(name)) {
    const QPixmap drawn = Drawn(name + QStringLiteral("@1x"));
    if (!drawn.isNull() && (size.isEmpty() || size == drawn.size())) return drawn;
  }
  return RenderFile(PathOf(name), name, size);
}

namespace {

constexpr int kApplicationIconSides[] = {16, 24, 32, 48, 64};

QIcon RenderApplicationIcon() {
  Init();
  QIcon drawn;
  for (int side : kApplicationIconSides) {
    const QImage image = Prerendered(QStringLiteral("app@%1px").arg(side));
    if (image.isNull()) break;
    drawn.addPixmap(QPixmap::fromImage(image));
  }
  if (drawn.availableSizes().size() == int(std::size(kApplicationIconSides))) return drawn;
  const QString name = QStringLiteral("app");
  QSvgRenderer renderer;
  LoadOrRaise(renderer, PathOf(name), name);
  QIcon icon;
  // Every window sends each size to the X server: larger ones cost each window start-up a
  // millisecond, and desktops take the large icon from the installed SVG instead.
  for (int side : kApplicationIconSides) icon.addPixmap(Render(renderer, QSize(side, side), 1.0));
  return icon;
}

// Every window carries the application icon: made once, at its five sizes, and kept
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
  Init();
  const QPixmap drawn = Drawn(QStringLiteral("splash"));
  if (drawn.size() == QSize(kSplashWidth, kSplashHeight)) return drawn;
  return RenderFile(kSplashPath, QStringLiteral("splash"), QSize(kSplashWidth, kSplashHeight), true);
}

}  // namespace pictures
