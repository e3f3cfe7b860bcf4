/*
 * Implements the measuring helpers and the Verdicts record declared in the header. Interleave and
 * Repeat only call the given functions and collect their numbers, and Samples computes its
 * statistics on demand from the stored values. Verdicts prints one line per figure as each is
 * judged or shown and keeps every figure in order. Finish writes them as one JSON object to the
 * results folder under the benchmark's name, and returns an exit code for the benchmark's main.
 */
#include "bench/bench_harness.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

std::vector<double> Sorted(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

void Print(const QString& line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  // Flushed after every line, so each verdict appears at once even when stdout is a pipe.
  std::fflush(stdout);
}

QString Spread(const Samples& s, const QString& unit) {
  // Example: median 12.3 with min 11.0 and max 15.2 in ms prints "12.3 ms (min 11.0, max 15.2)".
  return QStringLiteral("%1 %2 (min %3, max %4)")
      .arg(Number(s.Median()), unit, Number(s.Min()), Number(s.Max()));
}

QJsonObject ToJson(const Samples& s) {
  QJsonArray values;
  for (double v : s.values) values.append(v);
  return {{QStringLiteral("min"), s.Min()},
          {QStringLiteral("median"), s.Median()},
          {QStringLiteral("max"), s.Max()},
          {QStringLiteral("values"), values}};
}

// Where the JSON files go: QUORVEL_BENCH_RESULTS, or bench-results in the working folder.
QString ResultsFolder() {
  const char* folder = std::getenv("QUORVEL_BENCH_RESULTS");
  // An empty variable counts as unset.
  return folder != nullptr && *folder != '\0' ? QString::fromLocal8Bit(folder)
                                              : QDir::current().filePath(QStringLiteral("bench-results"));
}

}  // namespace

double Samples::Min() const {
  // An empty series gives 0 for Min, Max and Median alike.
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Samples::Max() const {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The middle value, or the mean of the two middle ones.
double Samples::Median() const {
  if (values.empty()) return 0;
  const std::vector<double> s = Sorted(values);
  const size_t n = s.size();
  // [3, 1, 2] gives 2; [4, 1, 3, 2] gives (2 + 3) / 2 = 2.5. Sorting a copy leaves values in
  // measurement order.
  return n % 2 == 1 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

Pair Interleave(int rounds, const std::function<double()>& subject,
                const std::function<double()>& reference) {
  Pair pair;
  for (int round = 0; round < rounds; ++round) {
    // The subject runs first in every round, so each measurement directly follows the other.
    pair.subject.values.push_back(subject());
    pair.reference.values.push_back(reference());
  }
  return pair;
}

Samples Repeat(int rounds, const std::function<double()>& measurement) {
  Samples samples;
  for (int round = 0; round < rounds; ++round) samples.values.push_back(measurement());
  return samples;
}

QString Number(double value, int decimals) {
  // The C locale keeps '.' as decimal point and adds no digit grouping; 'f' fixes the number of
  // digits after the point.
  return QLocale::c().toString(value, 'f', decimals);
}

Verdicts::Verdicts(const QString& benchmark) : benchmark_(benchmark) {}

bool Verdicts::Judge(const QString& figure, const QString& subjectName, const Samples& subject,
                     const QString& referenceName, const Samples& reference, const QString& unit,
                     double target) {
  Figure f{figure, subjectName, referenceName, unit, subject, reference};
  f.judged = true;
  // A subject median of 120 against a reference median of 100 gives 1.20, which is met for a
  // target of 1.5. A reference median of zero or less gives 1e9, which misses any ordinary target.
  f.ratio = reference.Median() > 0 ? subject.Median() / reference.Median() : 1e9;
  f.target = target;
  f.met = f.ratio <= target;
  Print(QStringLiteral("%1: %2 %3 / %4 %5 = %6x (target <= %7x, %8 rounds) %9")
            .arg(figure, subjectName, Spread(subject, unit), referenceName, Spread(reference, unit),
                 Number(f.ratio, 2), Number(target, 1))
            .arg(subject.values.size())
            .arg(f.met ? QStringLiteral("OK") : QStringLiteral("MISSED")));
  figures_.push_back(f);
  return f.met;
}

void Verdicts::Show(const QString& figure, const Samples& samples, const QString& unit) {
  Print(QStringLiteral("%1: %2 (%3 rounds)").arg(figure, Spread(samples, unit)).arg(samples.values.size()));
  // Stored with judged false and met true, so it never changes the run's verdict.
  figures_.push_back({figure, {}, {}, unit, samples, {}});
}

int Verdicts::Finish() const {
  QJsonArray figures;
  bool met = true;
  for (const Figure& f : figures_) {
    QJsonObject o{{QStringLiteral("figure"), f.name}, {QStringLiteral("unit"), f.unit}};
    o.insert(QStringLiteral("subject"), ToJson(f.subject));
    if (f.judged) {
      o.insert(QStringLiteral("subjectName"), f.subjectName);
      o.insert(QStringLiteral("referenceName"), f.referenceName);
      o.insert(QStringLiteral("reference"), ToJson(f.reference));
      o.insert(QStringLiteral("ratio"), f.ratio);
      o.insert(QStringLiteral("target"), f.target);
      o.insert(QStringLiteral("met"), f.met);
    }
    // The run is met only when every judged figure met its target.
    met = met && f.met;
    figures.append(o);
  }
  const QJsonObject run{{QStringLiteral("benchmark"), benchmark_},
                        {QStringLiteral("when"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                        {QStringLiteral("cores"), QThread::idealThreadCount()},
                        {QStringLiteral("met"), met},
                        {QStringLiteral("figures"), figures}};
  const QString folder = ResultsFolder();
  // A failure here shows up as the open below failing.
  QDir().mkpath(folder);
  QFile file(QDir(folder).filePath(benchmark_ + QStringLiteral(".json")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(run).toJson()) < 0) {
    Print(QStringLiteral("cannot write %1").arg(file.fileName()));
    // Returns 2 for an unwritable file, ahead of any verdict. Otherwise the code is 1 when a
    // target was missed and 0 when all were met.
    return 2;
  }
  Print(QStringLiteral("%1: %2; figures in %3")
            .arg(benchmark_, met ? QStringLiteral("every target met") : QStringLiteral("TARGET MISSED"),
                 file.fileName()));
  return met ? 0 : 1;
}

}  // namespace bench
