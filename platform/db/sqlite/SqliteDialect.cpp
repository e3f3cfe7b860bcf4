#include "platform/db/sqlite/SqliteDialect.h"

#include "platform/db/JetDialect.h"
#include "platform/db/sqlite/SqliteUnicode.h"

namespace db::sqlite {

using jet::FindTopLevel;
using jet::IsClauseEnd;
using jet::IsKeyword;
using jet::IsName;
using jet::IsSymbol;
using jet::SelectListStart;
using jet::StartsSelect;
using jet::Token;
using jet::Tokenize;

namespace {

bool IsJoinWord(const Token& t) {
  static const char* const kWords[] = {"JOIN", "LEFT", "RIGHT", "INNER", "CROSS", "NATURAL", "FULL", "OUTER"};
  for (const char* word : kWords)
    if (IsKeyword(t, word)) return true;
  return false;
}

// Turns "a RIGHT JOIN b ON c" into "b LEFT JOIN a ON c" in a FROM clause. SQLite runs
// the two alike but plans a RIGHT JOIN with the joined table scanned once per row of the
// other, which over a million orders never ends; the LEFT JOIN looks each row up by key.
class JoinRewriter {
 public:
  struct Piece {
    QString text;
    bool chain = false;  // a join of several tables, to be bracketed as a right operand
  };

  JoinRewriter(const QString& sql, const std::vector<Token>& tokens) : sql_(sql), tokens_(tokens) {}

  // Parses tokens [i, end) as operands joined one after the other; false for anything
  // this rewriter does not know, which leaves the statement as it was.
  bool Chain(size_t& i, size_t end, Piece& out) const {
    Piece left;
    if (!Operand(i, end, left)) return false;
    while (i < end) {
      const size_t words = i;
      bool right = false;
      while (i < end && IsJoinWord(tokens_[i]) && !IsKeyword(tokens_[i], "JOIN")) {
        right = right || IsKeyword(tokens_[i], "RIGHT");
        ++i;
      }
      if (i >= end || !IsKeyword(tokens_[i], "JOIN")) return false;
      ++i;
      const QString joinWords = Text(words, i);
      Piece operand;
      if (!Operand(i, end, operand)) return false;
      QString condition;
      if (i < end && IsKeyword(tokens_[i], "ON")) {
        const int depth = tokens_[i].depth;
        size_t c = i + 1;
        while (c < end && !(tokens_[c].depth == depth && IsJoinWord(tokens_[c]))) ++c;
        if (c == i + 1) return false;
        condition = Text(i + 1, c);
        i = c;
      } else if (right || (i < end && IsKeyword(tokens_[i], "USING"))) {
        return false;
      }
      if (right)
        left = {
            operand.text + QStringLiteral(" LEFT JOIN ") + Wrap(left) + QStringLiteral(" ON ") + condition,
            true};
      else
        left = {left.text + QLatin1Char(' ') + joinWords + QLatin1Char(' ') + Wrap(operand) +
                    (condition.isEmpty() ? QString() : QStringLiteral(" ON ") + condition),
                true};
    }
    out = left;
    return true;
  }

 private:
  static QString Wrap(const Piece& p) {
    return p.chain ? QLatin1Char('(') + p.text + QLatin1Char(')') : p.text;
  }

  QString Text(size_t from, size_t to) const {
    return sql_.mid(tokens_[from].begin, tokens_[to - 1].end - tokens_[from].begin);
  }

  size_t Matching(size_t open, size_t end) const {
    const int depth = tokens_[open].depth;
    for (size_t i = open + 1; i < end; ++i)
      if (IsSymbol(tokens_[i], ')') && tokens_[i].depth == depth) return i;
    return end;
  }

  size_t SkipAlias(size_t j, size_t end) const {
    if (j + 1 < end && IsKeyword(tokens_[j], "AS") && IsName(tokens_[j + 1])) return j + 2;
    if (j < end && IsName(tokens_[j]) && !IsJoinWord(tokens_[j]) && !IsKeyword(tokens_[j], "ON") &&
        !IsKeyword(tokens_[j], "USING"))
      return j + 1;
    return j;
  }

  bool Operand(size_t& i, size_t end, Piece& out) const {
    if (i >= end) return false;
    if (IsSymbol(tokens_[i], '(')) {
      const size_t close = Matching(i, end);
      if (close >= end) return false;
      if (i + 1 < close && IsKeyword(tokens_[i + 1], "SELECT")) {  // a subquery, kept whole
        const size_t j = SkipAlias(close + 1, end);
        out = {Text(i, j), false};
        i = j;
        return true;
      }
      size_t j = i + 1;
      Piece inner;
      if (!Chain(j, close, inner) || j != close) return false;
      i = close + 1;
      out = inner;
      return true;
    }
    if (!IsName(tokens_[i])) return false;
    size_t j = i + 1;
    if (j + 1 < end && IsSymbol(tokens_[j], '.') && IsName(tokens_[j + 1])) j += 2;
    j = SkipAlias(j, end);
    out = {Text(i, j), false};
    i = j;
    return true;
  }

  const QString& sql_;
  const std::vector<Token>& tokens_;
};

QString RewriteRightJoins(const QString& sql) {
  const std::vector<Token> tokens = Tokenize(sql);
  if (!StartsSelect(tokens)) return sql;
  const size_t listStart = SelectListStart(tokens, nullptr);
  const int from = FindTopLevel(tokens, listStart, "FROM");
  if (from < 0) return sql;
  size_t fromEnd = static_cast<size_t>(from) + 1;
  bool right = false;
  for (; fromEnd < tokens.size() && !IsClauseEnd(tokens[fromEnd]); ++fromEnd)
    right = right || IsKeyword(tokens[fromEnd], "RIGHT");
  if (!right || fromEnd == static_cast<size_t>(from) + 1) return sql;
  // A bare * lists the columns in the order of the FROM clause, which the swap changes.
  for (size_t i = listStart; i < static_cast<size_t>(from); ++i) {
    if (tokens[i].depth != 0 || !IsSymbol(tokens[i], '*')) continue;
    if (i == listStart || IsSymbol(tokens[i - 1], ',')) return sql;
  }
  size_t i = static_cast<size_t>(from) + 1;
  JoinRewriter::Piece rewritten;
  if (!JoinRewriter(sql, tokens).Chain(i, fromEnd, rewritten) || i != fromEnd) return sql;
  const qsizetype begin = tokens[static_cast<size_t>(from) + 1].begin;
  const qsizetype end = tokens[fromEnd - 1].end;
  return sql.left(begin) + rewritten.text + sql.mid(end);
}

// Each term of the top-level ORDER BY sorts text without case over all of Unicode, in
// Portuguese order; numbers are not affected by a collation.
QString CollateOrderBy(const QString& sql) {
  const std::vector<Token> tokens = Tokenize(sql);
  const int order = FindTopLevel(tokens, 0, "ORDER");
  if (order < 0 || static_cast<size_t>(order) + 1 >= tokens.size() ||
      !IsKeyword(tokens[static_cast<size_t>(order) + 1], "BY"))
    return sql;
  const QString collate = QStringLiteral(" COLLATE ") + QLatin1String(kUnicodeNoCase);
  std::vector<qsizetype> insertAt;
  size_t i = static_cast<size_t>(order) + 2;
  while (i < tokens.size()) {
    size_t termEnd = i;  // one past the term's last token
    bool hasCollate = false;
    size_t j = i;
    for (; j < tokens.size(); ++j) {
      const Token& t = tokens[j];
      if (t.depth < 0 || (t.depth == 0 && (IsSymbol(t, ',') || IsSymbol(t, ';') || IsSymbol(t, ')') ||
                                           IsKeyword(t, "LIMIT") || IsKeyword(t, "OFFSET"))))
        break;
      if (IsKeyword(t, "COLLATE")) hasCollate = true;
      const bool modifier =
          t.depth == 0 && (IsKeyword(t, "ASC") || IsKeyword(t, "DESC") || IsKeyword(t, "NULLS") ||
                           IsKeyword(t, "FIRST") || IsKeyword(t, "LAST"));
      if (!modifier) termEnd = j + 1;
    }
    // A column number ("ORDER BY 1") is left as written.
    const bool ordinal = termEnd == i + 1 && tokens[i].kind == Token::Number;
    if (!hasCollate && !ordinal && termEnd > i) insertAt.push_back(tokens[termEnd - 1].end);
    if (j >= tokens.size() || !IsSymbol(tokens[j], ',')) break;
    i = j + 1;
  }
  QString out = sql;
  for (auto it = insertAt.rbegin(); it != insertAt.rend(); ++it) out.insert(*it, collate);
  return out;
}

}  // namespace

QString ToSqlite(const QString& jetSql) {
  return CollateOrderBy(RewriteRightJoins(
      jet::TranslateLiterals(jetSql, QStringLiteral(" COLLATE ") + QLatin1String(kUnicodeNoCase))));
}

}  // namespace db::sqlite
