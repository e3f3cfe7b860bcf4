/*
 * Checks the dialect helpers that turn Jet SQL into SQLite SQL. Double-quoted literals become
 * single-quoted ones followed by the collation suffix, and TRUE and FALSE become numbers.
 * Sequences that would open a comment are split apart. Everything else passes through unchanged.
 * Select lists are parsed into qualifier, column, alias and star, and whole statements are
 * classified as single-table, grouped or neither.
 */
#include <gtest/gtest.h>

#include "platform/db/JetDialect.h"
#include "platform/rtl/Exceptions.h"

namespace jet = db::jet;

namespace {

// The literals as the SQLite engine asks for them (its collation after compared text).
QString Translate(const QString& jetSql) {
  // The suffix is passed in by the caller, so the tests see exactly what the SQLite side receives.
  return jet::TranslateLiterals(jetSql, QStringLiteral(" COLLATE UNICODE_NOCASE"));
}

}  // namespace

TEST(JetDialect, TranslatesDoubleQuotedLiteralsAndLeavesTheRest) {
  const struct {
    const char* jet;
    const char* sqlite;
  } cases[] = {
      {R"(SELECT * FROM CLIENTES WHERE NOME = "ANA")",
       "SELECT * FROM CLIENTES WHERE NOME = 'ANA' COLLATE UNICODE_NOCASE"},
      {R"(SELECT * FROM CLIENTES WHERE NOME = "NOME")",
       "SELECT * FROM CLIENTES WHERE NOME = 'NOME' COLLATE UNICODE_NOCASE"},
      {R"(WHERE NOME  LIKE  "%%")", "WHERE NOME  LIKE  '%%'"},
      {R"(WHERE NOME = "D'ÁVILA")", "WHERE NOME = 'D''ÁVILA' COLLATE UNICODE_NOCASE"},
      {R"(WHERE NOME = "diz ""oi""")", "WHERE NOME = 'diz \"oi\"' COLLATE UNICODE_NOCASE"},
      {R"(WHERE NOME = "")", "WHERE NOME = '' COLLATE UNICODE_NOCASE"},
      {"WHERE NOME = 'já ''aspas'' \"x\"'", "WHERE NOME = 'já ''aspas'' \"x\"'"},
      {R"(SELECT [nome "x"], `a"b` FROM t)", R"(SELECT [nome "x"], `a"b` FROM t)"},
      {"WHERE STATUS = TRUE OR ativo = false", "WHERE STATUS = -1 OR ativo = 0"},
      {"SELECT t.true, TRUENESS FROM t", "SELECT t.true, TRUENESS FROM t"},
      {"WHERE ID = 5--3", "WHERE ID = 5- -3"},
      {"WHERE VLR = 1E5 /*x*/", "WHERE VLR = 1E5 / *x*/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Translate(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite)) << c.jet;
}

// The doubled quotes keep the whole input inside one literal, so the OR cannot become part of the
// condition.
TEST(JetDialect, InjectionAttemptStaysOneLiteral) {
  // The value ANA" OR "1"="1 as a careful writer doubles its quotes.
  const QString sql = Translate(QStringLiteral(R"(SELECT * FROM USERS WHERE LOGIN = "ANA"" OR ""1""=""1")"));
  EXPECT_EQ(sql,
            QStringLiteral(R"(SELECT * FROM USERS WHERE LOGIN = 'ANA" OR "1"="1' COLLATE UNICODE_NOCASE)"));
  // A single quote inside can never end the SQLite literal either.
  EXPECT_EQ(Translate(QStringLiteral(R"(WHERE LOGIN = "x' OR '1'='1")")),
            QStringLiteral("WHERE LOGIN = 'x'' OR ''1''=''1' COLLATE UNICODE_NOCASE"));
}

// An open double quote, single quote or bracket at the end of the text throws rather than
// producing a statement.
TEST(JetDialect, UnterminatedLiteralIsRefused) {
  for (const char* sql : {R"(WHERE NOME = "ANA)", "WHERE NOME = 'ANA", "SELECT [nome FROM t"})
    EXPECT_THROW(Translate(QString::fromUtf8(sql)), EDatabaseError) << sql;
}

// An alias can follow without AS. An expression such as COUNT(*) has no column name. Brackets are
// removed from names. The CRLF before FROM still ends the list.
TEST(JetDialect, ParsesSelectListQualifiersAndAliases) {
  const auto items = jet::ParseSelectList(QStringLiteral(
      "SELECT os.id, c.nome, u.nome AS recebeu, COUNT(*) total, [x].[y z], dt_entrada\r\nFROM Users AS u"));
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].qualifier, QStringLiteral("os"));
  EXPECT_EQ(items[0].column, QStringLiteral("id"));
  EXPECT_EQ(items[1].qualifier, QStringLiteral("c"));
  EXPECT_EQ(items[2].alias, QStringLiteral("recebeu"));
  EXPECT_EQ(items[2].qualifier, QStringLiteral("u"));
  EXPECT_EQ(items[3].alias, QStringLiteral("total"));
  EXPECT_TRUE(items[3].column.isEmpty());
  EXPECT_EQ(items[4].qualifier, QStringLiteral("x"));
  EXPECT_EQ(items[4].column, QStringLiteral("y z"));
  EXPECT_EQ(items[5].column, QStringLiteral("dt_entrada"));

  const auto stars = jet::ParseSelectList(QStringLiteral("SELECT *, c.* FROM Clientes c"));
  ASSERT_EQ(stars.size(), 2u);
  EXPECT_TRUE(stars[0].star);
  EXPECT_TRUE(stars[1].star);
  EXPECT_EQ(stars[1].qualifier, QStringLiteral("c"));
}

// Joins, comma lists and subqueries are not single-table. DISTINCT and GROUP BY mark a select as
// grouped. The table name is returned without its brackets or alias.
TEST(JetDialect, TellsSingleTableSelectsFromOthers) {
  const struct {
    const char* sql;
    bool single;
    bool grouped;
    const char* table;
  } cases[] = {
      {"SELECT * FROM ORDENSSERVICO WHERE ID = 5", true, false, "ORDENSSERVICO"},
      {"SELECT id, nome FROM Clientes;", true, false, "Clientes"},
      {"SELECT c.id FROM Clientes AS c ORDER BY c.id", true, false, "Clientes"},
      {"SELECT c.id FROM [Clientes] c", true, false, "Clientes"},
      {"SELECT * FROM ORDENSSERVICO INNER JOIN Clientes ON ORDENSSERVICO.cliente_id = Clientes.id", false,
       false, ""},
      {"SELECT os.id FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON c.id = "
       "os.cliente_id) ON u.id = os.user_id;",
       false, false, ""},
      {"SELECT a.id FROM Clientes a, Users b", false, false, ""},
      {"SELECT DISTINCT nome FROM Clientes", true, true, "Clientes"},
      {"SELECT os_id, SUM(item_subtotal) FROM itens_os GROUP BY os_id", true, true, "itens_os"},
      {"SELECT id FROM (SELECT id FROM Clientes)", false, false, ""},
  };
  for (const auto& c : cases) {
    const jet::SourceInfo info = jet::ParseSource(QString::fromUtf8(c.sql));
    EXPECT_TRUE(info.isSelect) << c.sql;
    EXPECT_EQ(info.singleTable, c.single) << c.sql;
    EXPECT_EQ(info.grouped, c.grouped) << c.sql;
    // The table is checked only for single-table cases, because the others give no name to
    // compare.
    if (c.single) {
      EXPECT_EQ(info.table, QString::fromUtf8(c.table)) << c.sql;
    }
  }
  // Any statement that is not a SELECT reports isSelect false.
  EXPECT_FALSE(jet::ParseSource(QStringLiteral("UPDATE Clientes SET nome = 'x'")).isSelect);
}
