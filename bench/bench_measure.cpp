/*
 * Measurement helpers shared by the benchmarks. They read the process's own CPU time and that of
 * its finished children from the kernel, and read resident memory from /proc/self/status, split
 * into anonymous pages and file-backed pages. They also estimate a data set's value bytes, time
 * one sqlite3 command-line run, and place data files. GenerateIfAsked and GenerateInChild let a
 * benchmark rerun its own executable with --generate, so that building the database happens in a
 * separate process.
 */
#include "bench/bench_measure.h"

#include <sys/resource.h>
#include <time.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_harness.h"
#include "bench/db_bench_data.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace bench {

// Seconds and nanoseconds are joined into milliseconds: 2 s and 500,000,000 ns give 2,000 + 500 =
// 2,500 ms.
double ProcessCpuMillis() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// This counts only children that have ended and been waited for, with user and system time added
// together.
double ChildrenCpuMillis() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto ms = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) * 1e3 + tv.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The result is in bytes, because the status file reports sizes in kB: "RssAnon:  2048 kB" gives
// 2048 × 1024 = 2,097,152. std::stod skips the blanks after the colon and stops at " kB". A key
// with no matching line gives 0.
double Status(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.find(':') + 1)) * 1024.0;
  return 0;
}

void ResetPeak() {
  // The stream is a temporary, so a failed open or write is silent.
  std::ofstream("/proc/self/clear_refs") << "5";
}

ResidentSplit ResidentSplit::Now() {
  return {Status("RssAnon:"), Status("RssFile:")};
}

void PrintGrowth(const ResidentSplit& before, const ResidentSplit& after) {
  std::printf("  resident growth: own memory %s MB, library code and font files first used %s MB\n",
              Number((after.own - before.own) / 1e6).toUtf8().constData(),
              Number((after.files - before.files) / 1e6).toUtf8().constData());
}

// Nulls are skipped. Texts count their UTF-8 length, so "Peça" counts 5 bytes. Autoinc and integer
// columns count 4 bytes, booleans 1, and every other type 8.
double ValueBytes(const TDataSet& ds) {
  double bytes = 0;
  for (int f = 0; f < ds.FieldCount(); ++f) {
    const TFieldType type = ds.Fields(f)->DataType();
    for (int r = 0; r < ds.RecordCount(); ++r) {
      const db::Value v = ds.CellAt(r, f);
      if (v.isNull) continue;
      bytes += type == ftWideString                     ? static_cast<double>(v.s.toUtf8().size())
               : type == ftAutoInc || type == ftInteger ? 4
               : type == ftBoolean                      ? 1
                                                        : 8;
    }
  }
  return bytes;
}

// The result is the growth in finished-children CPU time across one run, read before the start and
// after the wait. A failure, a nonzero exit or a run longer than 600,000 ms (ten minutes) ends the
// benchmark with status 2.
double CliCpuMillis(const QString& database, const QString& sql) {
  QProcess cli;
  cli.setStandardOutputFile(QProcess::nullDevice());
  const double cpu = ChildrenCpuMillis();
  cli.start(QStringLiteral("sqlite3"), {database, sql});
  if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
    std::fprintf(stderr, "sqlite3 failed: %s\n", cli.readAllStandardError().constData());
    std::exit(2);
  }
  return ChildrenCpuMillis() - cpu;
}

// The folder is QUORVEL_BENCH_DATA when that is set and not empty, and /tmp otherwise. The folder
// is created if missing.
QString DataFile(const QString& name) {
  const char* folder = std::getenv("QUORVEL_BENCH_DATA");
  const QString dir =
      folder != nullptr && *folder != '\0' ? QString::fromLocal8Bit(folder) : QStringLiteral("/tmp");
  QDir().mkpath(dir);
  return QDir(dir).filePath(name);
}

// The function returns true whenever the first argument is --generate, even when the database was
// reused. It prints only when generation took time.
bool GenerateIfAsked(int argc, char** argv, const OrdersDatabase& db) {
  if (argc <= 1 || std::string(argv[1]) != "--generate") return false;
  const double generated = dbbench::EnsureOrdersDatabase(db.path, db.orders, db.clients, db.users);
  if (generated > 0)
    std::printf("generated %d orders in %s s\n", db.orders,
                QLocale::c().toString(generated, 'f', 1).toUtf8().constData());
  return true;
}

// This is true only when the child exits with 0. A child that fails to start or crashes gives
// false.
bool GenerateInChild() {
  return QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--generate")}) == 0;
}

}  // namespace bench
