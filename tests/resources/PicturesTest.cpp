/*
 * Checks the bundled picture set: each picture the windows ask for exists at its drawn size and
 * paints more than 5% of its pixels, and the set holds exactly those names. Other tests cover
 * rendering at other sizes, unknown names raising EInOutError with a fixed message, and the splash
 * keeping a plain ground on the left with a drawing on the right. The last test compares every
 * pre-rendered raster with a fresh drawing of its SVG made by DrawnNow, while Coverage measures
 * how much of a picture is painted.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "resources/Pictures.h"

namespace {

struct Expected {
  const char* name;
  // Width and height in pixels, since every picture is square.
  int side;
};

// The pictures the windows ask for, at the size each is drawn.
const Expected kPictures[] = {
    {"clientes", 32},
    {"servicos", 32},
    {"usuarios", 32},
    {"lancar-os", 32},
    {"entregas-semana", 32},
    {"entregas-dia", 32},
    {"valor-por-operador", 32},
    {"nav-first", 16},
    {"nav-prior", 16},
    {"nav-next", 16},
    {"nav-last", 16},
    {"nav-insert", 16},
    {"nav-delete", 16},
    {"nav-edit", 16},
    {"nav-post", 16},
    {"nav-cancel", 16},
    {"nav-refresh", 16},
    {"ok", 16},
    {"cancel", 16},
    {"save", 16},
    {"include", 16},
    {"alter", 16},
    {"delete", 16},
    {"print", 16},
    {"pdf", 16},
    {"exit", 16},
    {"app", 64},
};

// Share of pixels that are not fully transparent.
double Coverage(const QImage& image) {
  int painted = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  // A 16×16 icon with 13 painted pixels gives 13/256, about 0.051, just over the 0.05 the test
  // requires.
  return double(painted) / (image.width() * image.height());
}

TEST(Pictures, EachIsBundledAtItsSizeAndDrawsSomething) {
  QSet<QString> expected;
  for (const Expected& e : kPictures) {
    const QString name = QString::fromUtf8(e.name);
    expected.insert(name);
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(pictures::Exists(name));
    EXPECT_EQ(pictures::NativeSize(name), QSize(e.side, e.side));
    const QImage image = pictures::Pixmap(name).toImage();
    EXPECT_EQ(image.size(), QSize(e.side, e.side));
    EXPECT_GT(Coverage(image), 0.05);
    EXPECT_FALSE(pictures::Icon(name).pixmap(e.side, e.side).isNull());
  }
  // No stray or forgotten file in the set.
  const QStringList names = pictures::Names();
  // Comparing sets means a name found in only one of them fails, whether it is stray or forgotten.
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()), expected);
}

TEST(Pictures, RendersAtARequestedSize) {
  EXPECT_EQ(pictures::Pixmap(QStringLiteral("clientes"), QSize(48, 48)).size(), QSize(48, 48));
  const QList<QSize> sizes = pictures::ApplicationIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_TRUE(sizes.contains(QSize(64, 64)));
}

TEST(Pictures, UnknownNamesRaiseAnInOutError) {
  // The empty name, an unknown name and a path leading out of the folder must all count as
  // unknown.
  for (const QString& name : {QString(), QStringLiteral("nada"), QStringLiteral("../splash")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(pictures::Exists(name));
    EXPECT_THROW(pictures::Icon(name), EInOutError);
    EXPECT_THROW(pictures::Pixmap(name), EInOutError);
  }
  // The exact message is checked on one unknown name, apart from the throw checks above.
  try {
    pictures::Icon(QStringLiteral("nada"));
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Figura não encontrada: \"nada\""));
  }
}

TEST(Pictures, SplashLeavesAPlainGroundForTheTitleAndDrawsOnTheRight) {
  const QImage splash = pictures::Splash().toImage();
  ASSERT_EQ(splash.size(), QSize(pictures::kSplashWidth, pictures::kSplashHeight));
  // The title stands right-aligned at 364, top 119, 49 high, and may grow leftwards.
  const QRgb ground = splash.pixel(0, 0);
  QSet<QRgb> left;
  for (int y = 100; y < 190; ++y)
    for (int x = 0; x < 400; ++x) left.insert(splash.pixel(x, y));
  // Pixel (0,0) is the ground, and the whole band x 0–399, y 100–189 must hold only that one
  // color.
  EXPECT_EQ(left, QSet<QRgb>{ground});
  EXPECT_EQ(qAlpha(ground), 255);
  QSet<QRgb> right;
  for (int y = 0; y < splash.height(); y += 3)
    for (int x = 500; x < splash.width(); x += 3) right.insert(splash.pixel(x, y));
  // Every third pixel right of x 500 is sampled, and more than 50 distinct colors there show a
  // drawing, not a flat fill.
  EXPECT_GT(right.size(), 50);
}

QImage DrawnNow(const QString& svg, const QSize& size, bool opaque) {
  QSvgRenderer renderer(svg);
  QImage image(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  // Opaque images start black in RGB32 and others start transparent in premultiplied ARGB, and the
  // stored rasters are compared with these.
  image.fill(opaque ? Qt::black : Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

// The windows show pictures drawn at build time: each must be the drawing of its SVG as
// it stands, not of an older one, and every picture must have them.
TEST(Pictures, ThePicturesDrawnAtBuildTimeAreTheDrawingsOfToday) {
  struct Raster {
    QString name, svg;
    QSize size;
    bool opaque;
  };
  std::vector<Raster> rasters = {{QStringLiteral("splash"), QStringLiteral(":/splash.svg"),
                                  QSize(pictures::kSplashWidth, pictures::kSplashHeight), true}};
  // The application icon is pre-rendered at five fixed sizes rather than at its SVG's size.
  for (int side : {16, 24, 32, 48, 64})
    rasters.push_back(
        {QStringLiteral("app@%1px").arg(side), QStringLiteral(":/icons/app.svg"), QSize(side, side), false});
  for (const QString& name : pictures::Names()) {
    const QString svg = QStringLiteral(":/icons/%1.svg").arg(name);
    const QSize size = QSvgRenderer(svg).defaultSize();
    rasters.push_back({name + QStringLiteral("@1x"), svg, size, false});
    // Every named picture at its SVG's default size and at twice that size.
    rasters.push_back({name + QStringLiteral("@2x"), svg, size * 2, false});
  }
  for (const Raster& r : rasters) {
    SCOPED_TRACE(r.name.toStdString());
    const QImage stored = pictures::Prerendered(r.name);
    ASSERT_FALSE(stored.isNull());
    // QImage equality requires every pixel to match.
    EXPECT_TRUE(stored == DrawnNow(r.svg, r.size, r.opaque));
  }
  // An unknown raster gives a null image rather than an exception, unlike Icon and Pixmap.
  EXPECT_TRUE(pictures::Prerendered(QStringLiteral("nada@1x")).isNull());
  // What the windows are given is the stored drawing.
  EXPECT_TRUE(pictures::Splash().toImage().convertToFormat(QImage::Format_RGB32) ==
              pictures::Prerendered(QStringLiteral("splash")));
}

}  // namespace
