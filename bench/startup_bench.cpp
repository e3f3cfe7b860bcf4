// Start-up to the login window: from starting the program until the X server maps the
// window titled "Área restrita", seen as a MapNotify on the root window (no polling),
// against a bare Qt Widgets window of the same size and title (bare_window), the three
// runs interleaved: the program on the demonstration database, the program on a
// database of 100,000 orders, the bare window.
//   1. program on the demonstration database / bare window;                      <= 1.5x
//   2. program on 100,000 orders / bare window;                                   <= 1.5x
//   3. program on 100,000 orders / program on the demonstration database: start-up
//      does not grow with the database;                                           <= 1.1x
// Needs an X display without a window manager (make bench runs it under xvfb-run).
// "--against PROGRAM" measures only this build against another build of the program
// (each on the demonstration database), interleaved with the bare window, to judge a
// change on a busy machine: the figures printed have no target.
// Each program runs from its own folder, with the password-protected database and its
// ServerConfig.ini beside it, as installed.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_harness.h"
#include "bench/bench_measure.h"
#include "bench/db_bench_data.h"
#include "platform/rtl/Exceptions.h"
#include "tools/AdminDatabase.h"
#include "tools/ServerConfigWriter.h"

extern char** environ;

namespace {

constexpr int kRounds = 9;
constexpr int kOrders = 100000;
const QString kPassword = QStringLiteral("senha forte 123");
const char* const kTitle = "Área restrita";

double NowMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "startup_bench: %s\n", message.c_str());
  std::exit(2);
}

// Watches the root window for top-level windows being mapped.
class MapWatcher {
 public:
  MapWatcher() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) Fail("no X display (run under xvfb-run)");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    netWmName_ = Atom("_NET_WM_NAME");
    utf8_ = Atom("UTF8_STRING");
    xcb_flush(connection_);
  }
  ~MapWatcher() { xcb_disconnect(connection_); }

  // Blocks until a window with title is mapped; false after timeoutMs without one.
  bool WaitForMapped(const char* title, int timeoutMs) {
    const double end = NowMillis() + timeoutMs;
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                            Title(reinterpret_cast<xcb_map_notify_event_t*>(event)->window) == title;
        std::free(event);
        if (mapped) return true;
      }
      const int left = static_cast<int>(end - NowMillis());
      if (left <= 0) return false;
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&fd, 1, left);
    }
  }

  // Forgets events of windows from earlier runs.
  void Drain() {
    Sync();
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
  }

 private:
  void Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  std::string Title(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, netWmName_, utf8_, 0, 256), nullptr);
    std::string title;
    if (reply != nullptr)
      title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return title;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t netWmName_ = XCB_ATOM_NONE;
  xcb_atom_t utf8_ = XCB_ATOM_NONE;
};

// Milliseconds from starting program until its login window is mapped; the program is
// then ended.
double StartupMillis(MapWatcher& watcher, const QString& program) {
  watcher.Drain();
  const QByteArray path = program.toLocal8Bit();
  char* argv[] = {const_cast<char*>(path.constData()), nullptr};
  const double start = NowMillis();
  pid_t pid = 0;
  if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) != 0)
    Fail("cannot start " + path.toStdString());
  const bool mapped = watcher.WaitForMapped(kTitle, 30000);
  const double elapsed = NowMillis() - start;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (!mapped) Fail(path.toStdString() + " showed no login window");
  return elapsed;
}

// The program installed in its own folder with a database holding that many orders (the
// demonstration data when 0).
QString Install(const QDir& folder, int orders, const QString& build = {}) {
  const QString bin = QCoreApplication::applicationDirPath();
  const QString program = folder.filePath(QStringLiteral("Quorvel"));
  if (!QFile::copy(build.isEmpty() ? bin + QStringLiteral("/Quorvel") : build, program))
    Fail("cannot copy the program");
  QFile::copy(bin + QStringLiteral("/IdiomaBrasil.ini"), folder.filePath(QStringLiteral("IdiomaBrasil.ini")));
  QString database = folder.filePath(QStringLiteral("quorvel.db"));
  if (orders == 0) {
    admin::CreateDatabase(database, kPassword, true, true);
  } else {
    // Generated once and kept; the password set on a copy.
    const QString kept = bench::DataFile(QStringLiteral("quorvel_startup_%1.db").arg(orders));
    dbbench::EnsureOrdersDatabase(kept, orders, orders / 50, 20);
    if (!QFile::copy(kept, database)) Fail("cannot copy the database");
    admin::ChangePassword(database, QString(), kPassword);
  }
  admin::WriteServerConfig(folder.path(), database, kPassword, true);
  return program;
}

// This build and another, each on the demonstration database, and the bare window.
int Against(const QString& other) {
  QTemporaryDir mine, theirs;
  const QString program = Install(QDir(mine.path()), 0);
  const QString otherProgram = Install(QDir(theirs.path()), 0, other);
  const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bare_window");
  MapWatcher watcher;
  for (const QString& p : {bare, program, otherProgram}) StartupMillis(watcher, p);
  bench::Samples mineTimes, otherTimes, bareTimes;
  for (int round = 0; round < 2 * kRounds; ++round) {
    mineTimes.values.push_back(StartupMillis(watcher, program));
    bareTimes.values.push_back(StartupMillis(watcher, bare));
    otherTimes.values.push_back(StartupMillis(watcher, otherProgram));
  }
  const auto n = [](double v) { return bench::Number(v).toUtf8(); };
  std::printf("this build %s ms (min %s) / bare %s ms = %sx; other build %s ms (min %s) = %sx\n",
              n(mineTimes.Median()).constData(), n(mineTimes.Min()).constData(),
              n(bareTimes.Median()).constData(),
              bench::Number(mineTimes.Median() / bareTimes.Median(), 2).toUtf8().constData(),
              n(otherTimes.Median()).constData(), n(otherTimes.Min()).constData(),
              bench::Number(otherTimes.Median() / bareTimes.Median(), 2).toUtf8().constData());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  QCoreApplication app(argc, argv);
  try {
    // The programs started draw on the X display.
    unsetenv("QT_QPA_PLATFORM");
    if (argc > 2 && std::strcmp(argv[1], "--against") == 0) return Against(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir small, large;
    const QString demo = Install(QDir(small.path()), 0);
    const QString orders = Install(QDir(large.path()), kOrders);
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bare_window");
    MapWatcher watcher;
    // One start of each first: the files' pages and the fonts in the system's cache.
    StartupMillis(watcher, bare);
    StartupMillis(watcher, demo);
    StartupMillis(watcher, orders);

    bench::Samples bareTimes, demoTimes, ordersTimes;
    for (int round = 0; round < kRounds; ++round) {
      demoTimes.values.push_back(StartupMillis(watcher, demo));
      bareTimes.values.push_back(StartupMillis(watcher, bare));
      ordersTimes.values.push_back(StartupMillis(watcher, orders));
    }
    bench::Verdicts verdicts(QStringLiteral("startup"));
    const QString ms = QStringLiteral("ms");
    verdicts.Judge(QStringLiteral("start-up to the login window, demonstration database (wall)"),
                   QStringLiteral("Quorvel"), demoTimes, QStringLiteral("bare window"), bareTimes, ms, 1.5);
    verdicts.Judge(QStringLiteral("start-up to the login window, 100,000 orders (wall)"),
                   QStringLiteral("Quorvel"), ordersTimes, QStringLiteral("bare window"), bareTimes, ms, 1.5);
    verdicts.Judge(QStringLiteral("start-up grows with the database (wall)"),
                   QStringLiteral("100,000 orders"), ordersTimes, QStringLiteral("demonstration"), demoTimes,
                   ms, 1.1);
    return verdicts.Finish();
  } catch (const Exception& e) {
    Fail(e.Message().toStdString());
  }
}
