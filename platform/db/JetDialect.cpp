/*
 * Translates the system's Jet-style SQL into standard SQL literals, and reads just enough of a
 * SELECT to learn its select list and its source. TranslateLiterals walks the raw text once,
 * character by character, and raises on an unterminated quote or bracket. Tokenize then splits the
 * translated text into tokens tagged with their parenthesis depth and span; it ends an
 * unterminated run at the end of the text instead of raising. ParseSelectList and ParseSource each
 * tokenize afresh and look only at depth-0 commas, FROM and clause-ending keywords, so subqueries
 * and call arguments never split an item or end a clause.
 */
#include "platform/db/JetDialect.h"

#include "platform/rtl/Exceptions.h"

namespace db::jet {

namespace {

// Letters, underscore and dollar may open a word; a digit may follow but cannot open one, so a run
// that starts with a digit is read as a number instead.
bool IsWordStart(QChar c) {
  return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
bool IsWordPart(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The last character written that is not a blank.
QChar LastNonBlank(const QString& out) {
  // Scans back from the end of what has been written so far; an empty or all-blank output gives a
  // null QChar, which no comparison test matches.
  for (qsizetype i = out.size() - 1; i >= 0; --i)
    if (!out[i].isSpace()) return out[i];
  return QChar();
}

// The last character of =, <>, <, >, <=, >= and !=.
bool IsComparison(QChar c) {
  // '!' is the first character of "!=", and that first character is what NextNonBlank sees after a
  // literal.
  return c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!');
}

// The forward counterpart of LastNonBlank, looking at the source just past a literal; gives a null
// QChar when only blanks remain.
QChar NextNonBlank(const QString& sql, qsizetype from) {
  for (qsizetype i = from; i < sql.size(); ++i)
    if (!sql[i].isSpace()) return sql[i];
  return QChar();
}

}  // namespace

// Positions are reported from 1, so an opening quote at index 0 shows as posição 1.
[[noreturn]] void RaiseUnterminated(const QString& what, qsizetype at) {
  throw EDatabaseError(QStringLiteral("Erro de sintaxe no comando SQL: %1 sem fechamento (posição %2).")
                           .arg(what)
                           .arg(at + 1));
}

// Example with 'a''b' (indices 0 to 5) opened at 0: index 2 is a quote followed by another, so
// both are skipped; index 5 closes the run and 6 is returned. The quote at start itself is never
// examined.
qsizetype ClosingQuote(const QString& sql, qsizetype start, QChar quote) {
  for (qsizetype i = start + 1; i < sql.size(); ++i) {
    if (sql[i] != quote) continue;
    if (i + 1 < sql.size() && sql[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return -1;
}

// Each branch consumes a whole token, so a quote, bracket, keyword or comment marker inside a
// literal or identifier is copied as text and never reinterpreted.
QString TranslateLiterals(const QString& jetSql, const QString& afterComparedText) {
  QString out;
  out.reserve(jetSql.size() + 16);
  const qsizetype n = jetSql.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = jetSql[i];
    if (c == QLatin1Char('"')) {
      const qsizetype end = ClosingQuote(jetSql, i, c);
      if (end < 0) RaiseUnterminated(QStringLiteral("texto entre aspas"), i);
      // end is past the closing quote, so the text lies between i + 1 and end - 2: for "ab" at 0,
      // end is 4 and mid(1, 2) gives ab.
      QString text = jetSql.mid(i + 1, end - i - 2);
      // Collapsing "" before doubling apostrophes keeps the two steps apart: "d'a""b" becomes
      // 'd''a"b'.
      text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
      text.replace(QLatin1Char('\''), QStringLiteral("''"));
      // Compared text ignores case over all of Unicode, as Jet did ("José" = "JOSÉ").
      const bool compared = IsComparison(LastNonBlank(out)) || IsComparison(NextNonBlank(jetSql, end));
      out += QLatin1Char('\'') + text + QLatin1Char('\'');
      if (compared) out += afterComparedText;
      i = end;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('`')) {
      // Single-quoted literals and back-quoted names are copied whole with their quotes, so TRUE,
      // FALSE or "--" inside them stay as written.
      const qsizetype end = ClosingQuote(jetSql, i, c);
      if (end < 0)
        RaiseUnterminated(c == QLatin1Char('\'') ? QStringLiteral("texto entre apóstrofos")
                                                 : QStringLiteral("nome entre crases"),
                          i);
      out += QStringView(jetSql).mid(i, end - i);
      i = end;
    } else if (c == QLatin1Char('[')) {
      // Brackets have no escape: the first ']' closes the name.
      const qsizetype end = jetSql.indexOf(QLatin1Char(']'), i + 1);
      if (end < 0) RaiseUnterminated(QStringLiteral("nome entre colchetes"), i);
      out += QStringView(jetSql).mid(i, end + 1 - i);
      i = end + 1;
    } else if (c.isDigit()) {
      // A number with its exponent or hex digits, so that "1E5" stays one token.
      qsizetype end = i;
      while (end < n && (IsWordPart(jetSql[end]) || jetSql[end] == QLatin1Char('.'))) ++end;
      out += QStringView(jetSql).mid(i, end - i);
      i = end;
    } else if (IsWordStart(c)) {
      qsizetype end = i;
      while (end < n && IsWordPart(jetSql[end])) ++end;
      const QStringView word = QStringView(jetSql).mid(i, end - i);
      // A word right after a dot is a member of that qualifier, so t.True stays a name; anywhere
      // else TRUE and FALSE, in any case, become -1 and 0.
      const bool qualified = LastNonBlank(out) == QLatin1Char('.');
      if (!qualified && word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        out += QStringLiteral("-1");
      else if (!qualified && word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        out += QLatin1Char('0');
      else
        out += word;
      i = end;
    } else if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && i + 1 < n &&
               jetSql[i + 1] == (c == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*'))) {
      // Jet has no comments: "5--3" is arithmetic, and nothing may hide the rest.
      out += c;
      out += QLatin1Char(' ');
      ++i;
    } else {
      // Operators, commas, parentheses and blanks are copied one character at a time.
      out += c;
      ++i;
    }
  }
  return out;
}

// Blanks yield no token. Each token records the depth it sits at and its span [begin, end) in sql.
std::vector<Token> Tokenize(const QString& sql) {
  std::vector<Token> tokens;
  int depth = 0;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sql[i];
    const qsizetype start = i;
    const size_t before = tokens.size();
    if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('\'')) {
      qsizetype end = ClosingQuote(sql, i, c);
      if (end < 0) end = n;
      // A single-quoted literal keeps its quotes, and any doubled quotes inside, in the token
      // text.
      tokens.push_back({Token::String, sql.mid(i, end - i), depth});
      i = end;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
      qsizetype end = ClosingQuote(sql, i, c);
      if (end < 0) end = n;
      // Double quotes and back quotes mark names here: the quotes are dropped and a doubled quote
      // inside becomes one.
      QString name = sql.mid(i + 1, end - i - 2);
      name.replace(QString(2, c), QString(c));
      tokens.push_back({Token::QuotedName, name, depth});
      i = end;
    } else if (c == QLatin1Char('[')) {
      qsizetype end = sql.indexOf(QLatin1Char(']'), i + 1);
      if (end < 0) end = n - 1;
      tokens.push_back({Token::QuotedName, sql.mid(i + 1, end - i - 1), depth});
      i = end + 1;
    } else if (c.isDigit()) {
      qsizetype end = i;
      while (end < n && (IsWordPart(sql[end]) || sql[end] == QLatin1Char('.'))) ++end;
      tokens.push_back({Token::Number, sql.mid(i, end - i), depth});
      i = end;
    } else if (IsWordStart(c)) {
      qsizetype end = i;
      while (end < n && IsWordPart(sql[end])) ++end;
      tokens.push_back({Token::Word, sql.mid(i, end - i), depth});
      i = end;
    } else {
      // ')' takes its depth after decrementing and '(' before incrementing, so both parentheses of
      // a pair share the outer depth: in f(a), f and both parentheses are at 0 and a is at 1.
      if (c == QLatin1Char(')')) --depth;
      tokens.push_back({Token::Symbol, QString(c), depth});
      if (c == QLatin1Char('(')) ++depth;
      ++i;
    }
    // Only a pushed token gets a span. A blank pushes nothing, and tokens.back() would then be the
    // previous token.
    if (tokens.size() > before) {
      tokens.back().begin = start;
      tokens.back().end = i;
    }
  }
  return tokens;
}

bool IsKeyword(const Token& t, const char* word) {
  return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool IsSymbol(const Token& t, char symbol) {
  return t.kind == Token::Symbol && t.text == QLatin1Char(symbol);
}
bool IsName(const Token& t) {
  return t.kind == Token::Word || t.kind == Token::QuotedName;
}

bool IsClauseEnd(const Token& t) {
  static const char* const kEnds[] = {"WHERE", "GROUP",  "ORDER",     "HAVING", "LIMIT",
                                      "UNION", "EXCEPT", "INTERSECT", "WINDOW"};
  // Keywords inside parentheses belong to a subquery or call and never end the outer clause.
  if (t.depth != 0) return false;
  if (IsSymbol(t, ';')) return true;
  for (const char* word : kEnds)
    if (IsKeyword(t, word)) return true;
  return false;
}

// Index of the first top-level token that is keyword, from start; -1 when none.
int FindTopLevel(const std::vector<Token>& tokens, size_t start, const char* keyword) {
  for (size_t i = start; i < tokens.size(); ++i)
    if (tokens[i].depth == 0 && IsKeyword(tokens[i], keyword)) return static_cast<int>(i);
  return -1;
}

bool StartsSelect(const std::vector<Token>& tokens) {
  return !tokens.empty() && IsKeyword(tokens[0], "SELECT");
}

// The select list's first token after SELECT and DISTINCT/ALL.
size_t SelectListStart(const std::vector<Token>& tokens, bool* distinct) {
  // Starts at 1, just past SELECT, and skips at most one DISTINCT or ALL; distinct may be null
  // when the caller does not need it.
  size_t i = 1;
  if (i < tokens.size() && (IsKeyword(tokens[i], "DISTINCT") || IsKeyword(tokens[i], "ALL"))) {
    if (distinct) *distinct = IsKeyword(tokens[i], "DISTINCT");
    ++i;
  }
  return i;
}

namespace {

// Strips an alias first, then sorts what is left into a lone *, a lone name or a qualified path;
// anything else keeps column empty, as an expression.
SelectItem ParseItem(std::vector<Token> item) {
  SelectItem result;
  const size_t n = item.size();
  if (n >= 3 && IsKeyword(item[n - 2], "AS") && IsName(item[n - 1])) {
    result.alias = item[n - 1].text;
    item.resize(n - 2);
  } else if (n >= 2 && IsName(item[n - 1]) && !IsSymbol(item[n - 2], '.') &&
             (IsName(item[n - 2]) || IsSymbol(item[n - 2], ')') || item[n - 2].kind == Token::Number ||
              item[n - 2].kind == Token::String)) {
    result.alias = item[n - 1].text;
    item.resize(n - 1);
  }
  const size_t m = item.size();
  if (m == 1 && IsSymbol(item[0], '*')) {
    result.star = true;
  } else if (m == 1 && IsName(item[0])) {
    result.column = item[0].text;
  } else if (m >= 3 && IsSymbol(item[m - 2], '.') && IsName(item[m - 3])) {
    // Only q.c and s.q.c qualify. In the three-part form the middle name is kept as the qualifier
    // and the first one is dropped.
    const bool plainPath = m == 3 || (m == 5 && IsSymbol(item[1], '.') && IsName(item[0]));
    if (plainPath && IsSymbol(item[m - 1], '*')) {
      result.star = true;
      result.qualifier = item[m - 3].text;
    } else if (plainPath && IsName(item[m - 1])) {
      result.qualifier = item[m - 3].text;
      result.column = item[m - 1].text;
    }
  }
  return result;
}

// Any aggregate name followed by '(' in the range counts, at any depth, so SUM( nested inside a
// larger expression still marks the list.
bool HasAggregateCall(const std::vector<Token>& tokens, size_t from, size_t to) {
  static const char* const kAggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT"};
  for (size_t i = from; i + 1 < to; ++i) {
    if (!IsSymbol(tokens[i + 1], '(')) continue;
    for (const char* name : kAggregates)
      if (IsKeyword(tokens[i], name)) return true;
  }
  return false;
}

}  // namespace

// Each top-level comma closes an item, while commas inside calls or subqueries stay in it. The
// list ends at the first top-level FROM or clause end, and nothing after the last comma adds no
// item.
std::vector<SelectItem> ParseSelectList(const QString& sql) {
  const std::vector<Token> tokens = Tokenize(sql);
  std::vector<SelectItem> items;
  if (!StartsSelect(tokens)) return items;
  size_t i = SelectListStart(tokens, nullptr);
  std::vector<Token> current;
  for (; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.depth == 0 && (IsKeyword(t, "FROM") || IsClauseEnd(t))) break;
    if (t.depth == 0 && IsSymbol(t, ',')) {
      items.push_back(ParseItem(std::move(current)));
      current.clear();
      continue;
    }
    current.push_back(t);
  }
  if (!current.empty()) items.push_back(ParseItem(std::move(current)));
  return items;
}

SourceInfo ParseSource(const QString& sql) {
  const std::vector<Token> tokens = Tokenize(sql);
  SourceInfo info;
  if (!StartsSelect(tokens)) return info;
  info.isSelect = true;
  bool distinct = false;
  const size_t listStart = SelectListStart(tokens, &distinct);
  const int from = FindTopLevel(tokens, listStart, "FROM");
  const size_t listEnd = from < 0 ? tokens.size() : static_cast<size_t>(from);
  // Aggregate calls are sought only in the select list, but GROUP, UNION, EXCEPT and INTERSECT are
  // sought at top level anywhere in the statement.
  info.grouped = distinct || HasAggregateCall(tokens, listStart, listEnd) ||
                 FindTopLevel(tokens, 0, "GROUP") >= 0 || FindTopLevel(tokens, 0, "UNION") >= 0 ||
                 FindTopLevel(tokens, 0, "EXCEPT") >= 0 || FindTopLevel(tokens, 0, "INTERSECT") >= 0;
  // Without FROM there is no source, so singleTable stays false.
  if (from < 0) return info;
  std::vector<Token> source;
  for (size_t i = static_cast<size_t>(from) + 1; i < tokens.size() && !IsClauseEnd(tokens[i]); ++i)
    source.push_back(tokens[i]);
  const size_t n = source.size();
  const bool oneName = n >= 1 && IsName(source[0]);
  // Accepted shapes are t, t alias (unless the alias is JOIN) and t AS alias. FROM a, b and FROM
  // (SELECT ...) fail, because a comma or a leading parenthesis is not a name. FROM clientes c
  // WHERE ... yields clientes.
  if (oneName && (n == 1 || (n == 2 && IsName(source[1]) && !IsKeyword(source[1], "JOIN")) ||
                  (n == 3 && IsKeyword(source[1], "AS") && IsName(source[2])))) {
    info.singleTable = true;
    info.table = source[0].text;
  }
  return info;
}

}  // namespace db::jet
