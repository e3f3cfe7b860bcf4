/*
 * Checks ToSqlite, which rewrites Jet-style SQL into SQLite's dialect, by comparing the exact
 * output string for each table-driven case. One test covers RIGHT JOIN chains turned into LEFT
 * JOINs with the same rows, plus the cases that must stay untouched. The other covers
 * double-quoted strings becoming single-quoted, and case-insensitive collation added to
 * comparisons and ORDER BY terms.
 */
#include <gtest/gtest.h>

#include "platform/db/sqlite/SqliteDialect.h"

using db::sqlite::ToSqlite;

// Nested right joins unroll into a left-join chain that starts from the innermost right-hand
// table. A right join after a left join wraps the earlier join in parentheses as its right side,
// and a derived table moves to the front with its alias.
TEST(SqliteDialect, RightJoinsBecomeLeftJoinsWithTheSameRows) {
  const struct {
    const char* jet;
    const char* sqlite;
  } cases[] = {
      {"SELECT os.id, c.nome FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON "
       "c.id = "
       "os.cliente_id) ON u.id = os.user_id;",
       "SELECT os.id, c.nome FROM OrdensServico AS os LEFT JOIN Clientes AS c ON c.id = os.cliente_id LEFT "
       "JOIN "
       "Users AS u ON u.id = os.user_id;"},
      {"SELECT a.x FROM a LEFT JOIN b ON a.id = b.id RIGHT OUTER JOIN c ON c.id = b.c ORDER BY 1",
       "SELECT a.x FROM c LEFT JOIN (a LEFT JOIN b ON a.id = b.id) ON c.id = b.c ORDER BY 1"},
      {"SELECT a.x FROM a RIGHT JOIN (SELECT id FROM b) t ON a.id = t.id",
       "SELECT a.x FROM (SELECT id FROM b) t LEFT JOIN a ON a.id = t.id"},
      // Left alone: a bare * (its column order follows FROM) and joins without ON.
      {"SELECT * FROM a RIGHT JOIN b ON a.id = b.id", "SELECT * FROM a RIGHT JOIN b ON a.id = b.id"},
      {"SELECT a.x FROM a RIGHT JOIN b USING (id)", "SELECT a.x FROM a RIGHT JOIN b USING (id)"},
  };
  // Each failure reports the Jet input that produced it.
  for (const auto& c : cases)
    EXPECT_EQ(ToSqlite(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite)) << c.jet;
}

// UNICODE_NOCASE is attached to the string literal of =, <> and >=, whichever side the literal is
// on. It is not added to LIKE or INSERT values. Every ORDER BY term gets it, id included, unless
// the term already names a collation. An ORDER BY inside a subquery is left as is.
TEST(SqliteDialect, ComparedTextAndOrderingIgnoreCaseOverAllOfUnicode) {
  const struct {
    const char* jet;
    const char* sqlite;
  } cases[] = {
      {R"(WHERE NOME = "JOSÉ")", "WHERE NOME = 'JOSÉ' COLLATE UNICODE_NOCASE"},
      {R"(WHERE "JOSÉ" <> NOME)", "WHERE 'JOSÉ' COLLATE UNICODE_NOCASE <> NOME"},
      {R"(WHERE NOME >= "A")", "WHERE NOME >= 'A' COLLATE UNICODE_NOCASE"},
      {R"(WHERE NOME LIKE "%ANTÔNIA%")", "WHERE NOME LIKE '%ANTÔNIA%'"},
      {R"(INSERT INTO t (a) VALUES ("x"))", "INSERT INTO t (a) VALUES ('x')"},
      {"SELECT * FROM t ORDER BY nome", "SELECT * FROM t ORDER BY nome COLLATE UNICODE_NOCASE"},
      {"SELECT * FROM t ORDER BY c.nome DESC, id LIMIT 5",
       "SELECT * FROM t ORDER BY c.nome COLLATE UNICODE_NOCASE DESC, id COLLATE UNICODE_NOCASE LIMIT 5"},
      {"SELECT * FROM t ORDER BY nome COLLATE BINARY", "SELECT * FROM t ORDER BY nome COLLATE BINARY"},
      {"SELECT * FROM (SELECT a FROM t ORDER BY a) x", "SELECT * FROM (SELECT a FROM t ORDER BY a) x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToSqlite(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite)) << c.jet;
}
