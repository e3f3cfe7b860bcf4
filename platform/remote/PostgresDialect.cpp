/*
 * Scans a statement once, copying single-quoted literals and comments unchanged and handing
 * double-quoted runs to DoubleQuotedToText. The cursor pos_ and the buffers in_ and out_ come from
 * the StatementRewriter base.
 */
#include "platform/remote/PostgresDialect.h"

#include "platform/remote/StatementRewriter.h"

namespace remote {
namespace {

class Translator : StatementRewriter {
 public:
  explicit Translator(const QString& sql) : StatementRewriter(sql) {}

  QString Run() {
    while (pos_ < in_.size()) {
      const QChar c = in_.at(pos_);
      if (c == QLatin1Char('\''))
        CopyQuoted(QLatin1Char('\''), QLatin1Char('\''));
      else if (c == QLatin1Char('"'))
        DoubleQuotedToText();
      else if (Next(0, u"--"))
        CopyUntil(u"\n");
      else if (Next(0, u"/*"))
        CopyUntil(u"*/");
      else
        out_ += in_.at(pos_++);
    }
    return out_;
  }
};

}  // namespace

QString TranslateForPostgres(const QString& sql) {
  return Translator(sql).Run();
}

}  // namespace remote
