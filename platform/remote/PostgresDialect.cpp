#include "platform/remote/PostgresDialect.h"

namespace remote {
namespace {

class Translator {
 public:
  explicit Translator(const QString& sql) : in_(sql) { out_.reserve(sql.size() + 16); }

  QString Run() {
    while (pos_ < in_.size()) {
      const QChar c = in_.at(pos_);
      if (c == QLatin1Char('\''))
        CopySingleQuoted();
      else if (c == QLatin1Char('"'))
        DoubleQuotedToText();
      else if (Next(u"--"))
        CopyUntil(u"\n");
      else if (Next(u"/*"))
        CopyUntil(u"*/");
      else
        out_ += in_.at(pos_++);
    }
    return out_;
  }

 private:
  bool Next(QStringView text) const { return QStringView(in_).mid(pos_).startsWith(text); }

  // A doubled quote inside stands for itself.
  void CopySingleQuoted() {
    out_ += in_.at(pos_++);
    while (pos_ < in_.size()) {
      const QChar c = in_.at(pos_++);
      out_ += c;
      if (c != QLatin1Char('\'')) continue;
      if (pos_ < in_.size() && in_.at(pos_) == QLatin1Char('\'')) {
        out_ += in_.at(pos_++);
        continue;
      }
      return;
    }
  }

  void CopyUntil(QStringView terminator) {
    const qsizetype at = in_.indexOf(terminator, pos_ + 2);
    const qsizetype stop = at < 0 ? in_.size() : at + terminator.size();
    out_ += QStringView(in_).mid(pos_, stop - pos_);
    pos_ = stop;
  }

  void DoubleQuotedToText() {
    out_ += QLatin1Char('\'');
    ++pos_;
    while (pos_ < in_.size()) {
      const QChar c = in_.at(pos_++);
      if (c == QLatin1Char('"')) {
        if (pos_ < in_.size() && in_.at(pos_) == QLatin1Char('"')) {
          out_ += QLatin1Char('"');
          ++pos_;
          continue;
        }
        out_ += QLatin1Char('\'');
        return;
      }
      if (c == QLatin1Char('\'')) out_ += QLatin1Char('\'');
      out_ += c;
    }
  }

  const QString& in_;
  QString out_;
  qsizetype pos_ = 0;
};

}  // namespace

QString TranslateForPostgres(const QString& sql) {
  return Translator(sql).Run();
}

}  // namespace remote
