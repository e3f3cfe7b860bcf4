/*
 * Makes the windows' design faces available to Qt and sets up Qt's Portuguese strings.
 * PrepareFontConfiguration may start a worker that loads the font configuration early.
 * InstallFonts first waits for that worker and only then queries Qt's families. It registers the
 * Tahoma files from the wine fonts folder when Tahoma is missing, and adds substitute families for
 * Tahoma and Calibri. FontOfHeight turns a classic signed height into a pixel size.
 */
#include "platform/ui/Fonts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#ifdef QUORVEL_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace ui {

namespace {

const QString kWineFonts = QStringLiteral("/usr/share/wine/fonts/");

// Case-insensitive match against the families Qt knows now, so the answer changes once application
// fonts are added.
bool HasFamily(const QString& family) {
  return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

void LoadFontFile(const QString& path) {
  // A missing file is skipped without notice, and the result of adding the font is not checked.
  if (QFileInfo::exists(path)) QFontDatabase::addApplicationFont(path);
}

// The worker reading the font configuration; joined before Qt's font database is
// filled, or at the program's end.
class FontConfigurationLoader {
 public:
  // Joining here keeps a still-running worker from being destroyed while joinable, which would
  // terminate the program.
  ~FontConfigurationLoader() { Wait(); }
  void Start() {
    std::lock_guard lock(mutex_);
    // Start is one-shot. Without fontconfig no thread is made, so Wait returns at once.
    if (started_) return;
    started_ = true;
#ifdef QUORVEL_HAS_FONTCONFIG
    // Fontconfig keeps the configuration it loads for the whole process; Qt's font
    // database then finds it ready.
    thread_ = std::thread([] { FcInit(); });
#endif
  }
  void Wait() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  bool started_ = false;
  std::thread thread_;
};

FontConfigurationLoader& Loader() {
  static FontConfigurationLoader loader;
  return loader;
}

}  // namespace

void PrepareFontConfiguration() {
  Loader().Start();
}

void InstallFonts() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The font configuration must be loaded before the first family query fills Qt's database.
  Loader().Wait();
  if (!HasFamily(QStringLiteral("Tahoma"))) {
    LoadFontFile(kWineFonts + QStringLiteral("tahoma.ttf"));
    LoadFontFile(kWineFonts + QStringLiteral("tahomabd.ttf"));
  }
  const QStringList sans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                            QStringLiteral("Sans Serif")};
  // Checked again after loading: the substitutes apply only when the wine files gave no Tahoma.
  if (!HasFamily(QStringLiteral("Tahoma"))) QFont::insertSubstitutions(QStringLiteral("Tahoma"), sans);
  if (!HasFamily(QStringLiteral("Calibri")))
    QFont::insertSubstitutions(QStringLiteral("Calibri"), QStringList{QStringLiteral("Carlito")} + sans);
}

bool InstallTranslations() {
  static QTranslator* translator = nullptr;
  // Only a successful load is remembered; after a failure a later call tries every folder again.
  if (translator != nullptr) return true;
  auto* candidate = new QTranslator(QCoreApplication::instance());
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QStringLiteral("/usr/share/qt6/translations")};
  for (const QString& folder : folders) {
    if (candidate->load(QStringLiteral("qtbase_pt_BR"), folder)) {
      QCoreApplication::installTranslator(candidate);
      translator = candidate;
      return true;
    }
  }
  // No folder had the translation, so the unused translator is freed.
  delete candidate;
  return false;
}

QFont FontOfHeight(const QString& family, int height) {
  QFont font(family);
  if (height < 0) {
    // Negative heights give the character height directly: -11 gives an 11-pixel font.
    font.setPixelSize(-height);
  } else if (height > 0) {
    // Cell height includes the internal leading; scale the em size down to fit it.
    font.setPixelSize(height);
    const QFontMetrics metrics(font);
    const int cell = metrics.height();
    if (cell > 0)
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * double(height) / cell))));
  }
  return font;
}

QFont WindowFont() {
  return FontOfHeight(QStringLiteral("Tahoma"), -11);
}

}  // namespace ui
