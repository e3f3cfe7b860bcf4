/*
 * Rewrites a statement for SQLite in one pass over its text. Quoted literals, bracketed names and
 * comments are copied unchanged, double-quoted text becomes a single-quoted literal, and the
 * catalog's schema part is dropped. Translator advances StatementRewriter's shared position and
 * appends to its output.
 */
#include "platform/remote/SqliteDialect.h"

#include "platform/remote/StatementRewriter.h"

namespace remote {
namespace {

bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('@') ||
         c == QLatin1Char('#');
}

class Translator : StatementRewriter {
 public:
  Translator(const QString& sql, const QString& catalog) : StatementRewriter(sql), catalog_(catalog) {}

  // Each branch consumes at least one character, so the loop always reaches the end of the input.
  QString Run() {
    while (pos_ < in_.size()) {
      const QChar c = in_.at(pos_);
      if (c == QLatin1Char('\''))
        CopyQuoted(QLatin1Char('\''), QLatin1Char('\''));
      else if (c == QLatin1Char('['))
        CopyQuoted(QLatin1Char('['), QLatin1Char(']'));
      else if (c == QLatin1Char('"'))
        DoubleQuotedToText();
      else if (Next(0, u"--"))
        CopyUntil(u"\n");
      else if (Next(0, u"/*"))
        CopyUntil(u"*/");
      else if (IsWordChar(c))
        Word();
      else
        out_ += in_.at(pos_++);
    }
    return out_;
  }

 private:
  // A whole word, so that "xbase.dbo." is left alone.
  void Word() {
    const qsizetype start = pos_;
    while (pos_ < in_.size() && IsWordChar(in_.at(pos_))) ++pos_;
    const QStringView word = QStringView(in_).mid(start, pos_ - start);
    out_ += word;
    static const QString kDbo = QStringLiteral(".dbo.");
    // The catalog matches in any case, and only when ".dbo." follows at once. With catalog "base",
    // "BASE.dbo.items" becomes "BASE.items": one dot is written and the five characters are
    // skipped.
    if (word.compare(catalog_, Qt::CaseInsensitive) == 0 && Next(0, kDbo)) {
      out_ += QLatin1Char('.');
      pos_ += kDbo.size();
    }
  }

  const QString& catalog_;
};

}  // namespace

QString TranslateForSqlite(const QString& sql, const QString& catalog) {
  return Translator(sql, catalog).Run();
}

}  // namespace remote
