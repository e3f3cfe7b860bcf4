#pragma once

#include <QString>
#include <vector>

// The SQL dialect the system writes (Jet's): what every engine's translation shares, and
// the little parsing the data sets need of a SELECT. Each engine's folder turns the
// result into its own dialect (sqlite/SqliteDialect).
namespace db::jet {

// The literals of one statement in standard SQL:
//  - a text literal in double quotes ("ANA", with "" for one quote inside) becomes a
//    single-quoted literal with its single quotes doubled, so NOME = "NOME" compares
//    with the text and a quote inside can never end the literal; a literal compared
//    (=, <>, <, >) is followed by afterComparedText, the engine's case-blind collation;
//  - the words TRUE and FALSE become -1 and 0, as yes/no columns hold them;
//  - "--" and "/*" are no comments in Jet: they are kept apart ("- -", "/ *");
//  - single-quoted literals, [bracketed] and `back-quoted` identifiers, and everything
//    else pass unchanged.
// An unterminated literal or identifier raises EDatabaseError.
QString TranslateLiterals(const QString& jetSql, const QString& afterComparedText);

// Index just past the quote that closes the run opened at start; a doubled quote is one
// quote of the text. -1 when it never closes.
qsizetype ClosingQuote(const QString& sql, qsizetype start, QChar quote);
// The syntax error of a literal or name that never closes (what: "texto", "nome"...).
[[noreturn]] void RaiseUnterminated(const QString& what, qsizetype at);

// One word, name, literal or symbol of a translated statement.
struct Token {
  enum Kind { Word, QuotedName, String, Number, Symbol } kind;
  QString text;  // unquoted for names
  int depth;     // parentheses around it
  qsizetype begin = 0;
  qsizetype end = 0;  // the token's span in the statement
};

std::vector<Token> Tokenize(const QString& sql);
bool IsKeyword(const Token& t, const char* word);
bool IsSymbol(const Token& t, char symbol);
bool IsName(const Token& t);
// WHERE, GROUP, ORDER, ... or ";" outside parentheses: the end of a FROM clause.
bool IsClauseEnd(const Token& t);
// Index of the first top-level token that is keyword, from start; -1 when none.
int FindTopLevel(const std::vector<Token>& tokens, size_t start, const char* keyword);
bool StartsSelect(const std::vector<Token>& tokens);
// The select list's first token after SELECT and DISTINCT/ALL.
size_t SelectListStart(const std::vector<Token>& tokens, bool* distinct);

// One entry of a select list, from the translated statement.
struct SelectItem {
  QString qualifier;  // "c" of c.nome, unquoted; empty when not qualified
  QString column;     // "nome" of c.nome; empty for expressions
  QString alias;      // the name after AS (or a bare trailing name)
  bool star = false;  // * or c.*
};

// The select list of a SELECT (empty for other statements).
std::vector<SelectItem> ParseSelectList(const QString& sql);

// What a SELECT reads from.
struct SourceInfo {
  bool isSelect = false;
  bool singleTable = false;  // FROM one table, no join, no subquery
  bool grouped = false;      // DISTINCT, GROUP BY, aggregates in HAVING, UNION...
  QString table;             // the one table, unquoted
};

SourceInfo ParseSource(const QString& sql);

}  // namespace db::jet
