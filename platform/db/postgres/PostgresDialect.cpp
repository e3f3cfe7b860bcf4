/*
 * Rewrites Jet-style SQL into PostgreSQL's dialect in one left-to-right pass over its tokens.
 * Quoted texts become apostrophe literals, and backquoted or bracketed names become folded,
 * double-quoted names. ? markers become $1, $2 and so on, TRUE and FALSE become -1 and 0, and LIKE
 * becomes ILIKE with an explicit collation and an empty escape. The Translator keeps the spans of
 * the last two tokens it emitted and the parenthesis depth, so it can place the collation behind a
 * LIKE's left operand and close the pattern at the right point.
 */
#include "platform/db/postgres/PostgresDialect.h"

#include "platform/db/JetDialect.h"
#include "platform/rtl/Exceptions.h"

namespace db::postgres {

namespace {

using jet::ClosingQuote;
using jet::RaiseUnterminated;

bool IsWordStart(QChar c) {
  return c.isLetter() || c == QLatin1Char('_');
}
bool IsWordPart(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// PostgreSQL folds only A-Z of unquoted names.
QString FoldName(QString name) {
  // For example, ÁREA becomes Área: Á lies outside A-Z and is left unchanged.
  for (QChar& c : name)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  return name;
}

bool WordIs(QStringView word, const char* keyword) {
  return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// Words that end the pattern of a LIKE (and what follows it).
bool EndsPattern(QStringView word) {
  static const char* const kEnds[] = {"AND",   "OR",     "ORDER", "GROUP", "HAVING",   "UNION", "EXCEPT",
                                      "LIMIT", "OFFSET", "THEN",  "ELSE",  "WHEN",     "END",   "FROM",
                                      "WHERE", "INTO",   "AS",    "ON",    "JOIN",     "INNER", "LEFT",
                                      "RIGHT", "FULL",   "CROSS", "IS",    "INTERSECT"};
  for (const char* end : kEnds)
    if (WordIs(word, end)) return true;
  return false;
}

class Translator {
 public:
  explicit Translator(const QString& sql) : sql_(sql) { out_.reserve(sql.size() + 32); }

  QString Run() {
    const qsizetype n = sql_.size();
    qsizetype i = 0;
    while (i < n) {
      const QChar c = sql_[i];
      if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        const qsizetype end = ClosingQuote(sql_, i, c);
        if (end < 0)
          RaiseUnterminated(c == QLatin1Char('"') ? QStringLiteral("texto entre aspas")
                                                  : QStringLiteral("texto entre apóstrofos"),
                            i);
        // end lies one past the closing quote: for "ab" at i = 0, end is 4 and mid(1, 2) gives ab.
        QString text = sql_.mid(i + 1, end - i - 2);
        // A double-quoted text has its doubled double quotes undone and its apostrophes doubled,
        // so it fits between apostrophes. An apostrophe-quoted text is already in that form and is
        // copied unchanged.
        if (c == QLatin1Char('"')) {
          text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
          text.replace(QLatin1Char('\''), QStringLiteral("''"));
        }
        // The blank keeps a preceding E, U& or B from making it another kind of literal.
        out_ += QLatin1Char(' ');
        Emit(QLatin1Char('\'') + text + QLatin1Char('\''));
        i = end;
      } else if (c == QLatin1Char('`') || c == QLatin1Char('[')) {
        qsizetype end;
        QString name;
        if (c == QLatin1Char('`')) {
          end = ClosingQuote(sql_, i, c);
          if (end < 0) RaiseUnterminated(QStringLiteral("nome entre crases"), i);
          name = sql_.mid(i + 1, end - i - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
        } else {
          // Brackets have no escape: the name runs to the first ], and end then steps past it.
          end = sql_.indexOf(QLatin1Char(']'), i + 1);
          if (end < 0) RaiseUnterminated(QStringLiteral("nome entre colchetes"), i);
          name = sql_.mid(i + 1, end - i - 1);
          ++end;
        }
        Emit(QuoteName(name));
        i = end;
      } else if (c.isDigit()) {
        qsizetype end = i;
        while (end < n && (IsWordPart(sql_[end]) || sql_[end] == QLatin1Char('.'))) ++end;
        Emit(sql_.mid(i, end - i));
        i = end;
      } else if (IsWordStart(c)) {
        qsizetype end = i;
        while (end < n && IsWordPart(sql_[end])) ++end;
        Word(QStringView(sql_).mid(i, end - i));
        i = end;
      } else if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && i + 1 < n &&
                 sql_[i + 1] == (c == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*'))) {
        Emit(QString(c));
        out_ += QLatin1Char(' ');
        ++i;
      } else if (c == QLatin1Char('?')) {
        Emit(QLatin1Char('$') + QString::number(++markers_));
        ++i;
      } else if (c.isSpace()) {
        out_ += c;
        ++i;
      } else {
        // A pattern ends at a closing parenthesis, comma or semicolon only at the LIKE's own
        // depth, so the commas inside CONCAT('%', x, '%') leave it open.
        if (likePending_ && depth_ == likeDepth_ &&
            (c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char(';')))
          EndPattern();
        if (c == QLatin1Char('(')) ++depth_;
        if (c == QLatin1Char(')')) --depth_;
        Emit(QString(c));
        ++i;
      }
    }
    if (likePending_) EndPattern();
    return out_;
  }

 private:
  struct Span {
    qsizetype begin = -1, end = -1;
  };

  void Emit(const QString& token) {
    before_ = last_;
    last_ = {out_.size(), out_.size() + token.size()};
    lastWasNot_ = false;
    out_ += token;
  }

  void Word(QStringView word) {
    // A word that directly follows a dot, with no blank between, is part of a qualified name such
    // as t.True and is not translated.
    const bool qualified =
        last_.end > 0 && out_.at(last_.end - 1) == QLatin1Char('.') && last_.end == out_.size();
    if (likePending_ && depth_ == likeDepth_) {
      if (WordIs(word, "ESCAPE"))
        likePending_ = false;
      else if (EndsPattern(word))
        EndPattern();
    }
    if (!qualified && WordIs(word, "TRUE")) {
      Emit(QStringLiteral("-1"));
    } else if (!qualified && WordIs(word, "FALSE")) {
      Emit(QStringLiteral("0"));
    } else if (!qualified && WordIs(word, "LIKE") && last_.end > 0) {
      // The collation goes on the left operand: an explicit collation wins over the
      // column's nondeterministic one for the whole comparison.
      const qsizetype at = lastWasNot_ && before_.end > 0 ? before_.end : last_.end;
      out_.insert(at, QStringLiteral(" COLLATE ") + QLatin1String(kLikeCollation));
      Emit(QStringLiteral("ILIKE"));
      likePending_ = true;
      likeDepth_ = depth_;
    } else {
      const bool isNot = WordIs(word, "NOT");
      Emit(word.toString());
      lastWasNot_ = isNot;
    }
  }

  // Jet's LIKE has no escape character; PostgreSQL's default is the backslash.
  void EndPattern() {
    // For example, name LIKE 'A%' AND x gets ESCAPE '' after 'A%', just before AND.
    out_ += QStringLiteral(" ESCAPE '' ");
    likePending_ = false;
  }

  const QString& sql_;
  QString out_;
  Span last_, before_;
  bool lastWasNot_ = false;
  int markers_ = 0;
  int depth_ = 0;
  bool likePending_ = false;
  int likeDepth_ = 0;
};

}  // namespace

QString ToPostgres(const QString& jetSql) {
  return Translator(jetSql).Run();
}

// Numbers the ? markers of a statement already in PostgreSQL's dialect and skips those inside
// apostrophes or double quotes, so 'a?' = ? becomes 'a?' = $1.
QString NumberMarkers(const QString& sql) {
  QString out;
  out.reserve(sql.size() + 8);
  int markers = 0;
  QChar quote;  // the quote of the literal or name being copied
  for (const QChar c : sql) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();  // a doubled quote closes and reopens: same result
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('?')) {
      out += QLatin1Char('$') + QString::number(++markers);
      continue;
    }
    out += c;
  }
  return out;
}

QString QuoteName(const QString& name) {
  // Folding first makes the name match the lower-case name PostgreSQL gives an unquoted one:
  // Clientes becomes "clientes". An inner double quote is doubled.
  QString quoted = FoldName(name);
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace db::postgres
