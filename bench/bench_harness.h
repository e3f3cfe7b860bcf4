#pragma once

// The one way every benchmark judges: a subject and its reference measured interleaved
// (A B A B ...) over several rounds, so that a change in the machine's load touches both
// alike; min, median and max of each; the ratio of the medians judged against a target;
// one printed line per figure; all figures kept in a JSON file so that runs can be compared.
#include <QString>
#include <functional>
#include <vector>

namespace bench {

// One series of measurements of the same thing.
struct Samples {
  std::vector<double> values;
  double Min() const;
  double Median() const;
  double Max() const;
};

// Subject and reference, rounds times each, in the order subject, reference, subject, ...
// Each call gives one measurement (milliseconds, bytes, whatever the figure is in).
struct Pair {
  Samples subject;
  Samples reference;
};
Pair Interleave(int rounds, const std::function<double()>& subject, const std::function<double()>& reference);

// Rounds of one measurement alone, for figures without a reference.
Samples Repeat(int rounds, const std::function<double()>& measurement);

// The figures of one benchmark program. Each Judge prints its line at once; Finish writes
// the JSON file and gives the program's exit code (0 when every target was met).
class Verdicts {
 public:
  explicit Verdicts(const QString& benchmark);

  // subject / reference by medians, met when it is at most target.
  bool Judge(const QString& figure, const QString& subjectName, const Samples& subject,
             const QString& referenceName, const Samples& reference, const QString& unit, double target);
  // A figure without a reference, shown and stored but not judged.
  void Show(const QString& figure, const Samples& samples, const QString& unit);

  int Finish() const;

 private:
  struct Figure {
    QString name, subjectName, referenceName, unit;
    Samples subject, reference;
    double ratio = 0, target = 0;
    bool judged = false, met = true;
  };
  QString benchmark_;
  std::vector<Figure> figures_;
};

// Numbers in the C form whatever the locale ("12.3"), with digits after the point.
QString Number(double value, int decimals = 1);

}  // namespace bench
