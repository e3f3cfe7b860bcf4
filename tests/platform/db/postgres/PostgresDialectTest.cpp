#include <gtest/gtest.h>

#include "platform/db/postgres/PostgresDialect.h"
#include "platform/rtl/Exceptions.h"

namespace {

struct Case {
  const char* jet;
  const char* postgres;  // blanks collapsed
};

const Case kCases[] = {
    {"SELECT * FROM Clientes WHERE nome = \"ANA\"", "SELECT * FROM Clientes WHERE nome = 'ANA'"},
    {"WHERE nome = \"O\"\"Brien's\"", "WHERE nome = 'O\"Brien''s'"},
    {"WHERE nome = 'it''s'", "WHERE nome = 'it''s'"},
    {"SET status = TRUE WHERE t.false = FALSE", "SET status = -1 WHERE t.false = 0"},
    {"WHERE nome LIKE \"%ana%\"", "WHERE nome COLLATE quorvel_like ILIKE '%ana%' ESCAPE ''"},
    {"WHERE c.nome NOT LIKE \"a%\" AND id = 1",
     "WHERE c.nome COLLATE quorvel_like NOT ILIKE 'a%' ESCAPE '' AND id = 1"},
    {"WHERE (lower(nome) LIKE ?) OR x = 2",
     "WHERE (lower(nome) COLLATE quorvel_like ILIKE $1 ESCAPE '' ) OR x = 2"},
    {"WHERE nome LIKE \"a!%\" ESCAPE \"!\"", "WHERE nome COLLATE quorvel_like ILIKE 'a!%' ESCAPE '!'"},
    {"WHERE nome LIKE \"%\" || x || \"%\" ORDER BY nome",
     "WHERE nome COLLATE quorvel_like ILIKE '%' || x || '%' ESCAPE '' ORDER BY nome"},
    {"SELECT [Nome do Cliente] FROM [OrdensServico] o, `itens_OS`",
     "SELECT \"nome do cliente\" FROM \"ordensservico\" o, \"itens_os\""},
    {"WHERE nome = \"?\" AND id = ? AND x IN (?, ?)", "WHERE nome = '?' AND id = $1 AND x IN ($2, $3)"},
    {"SELECT 5--3 /* x */", "SELECT 5- -3 / * x */"},
    {"WHERE E\"\\x27\" = nome", "WHERE E '\\x27' = nome"},
    {"SELECT * FROM a RIGHT JOIN b ON a.id = b.id", "SELECT * FROM a RIGHT JOIN b ON a.id = b.id"},
    {"WHERE nome = \"José\"", "WHERE nome = 'José'"},
};

TEST(PostgresDialectTest, TranslatesJetStatements) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.jet);
    EXPECT_EQ(db::postgres::ToPostgres(QString::fromUtf8(c.jet)).simplified(), QString::fromUtf8(c.postgres));
  }
}

TEST(PostgresDialectTest, UnterminatedLiteralsAndNamesAreRefused) {
  for (const char* sql : {"WHERE nome = \"abc", "WHERE nome = 'abc", "SELECT [nome", "SELECT `nome"}) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(db::postgres::ToPostgres(QString::fromUtf8(sql)), EDatabaseError);
  }
}

TEST(PostgresDialectTest, QuotedNamesFoldLikeUnquotedOnes) {
  EXPECT_EQ(db::postgres::QuoteName(QStringLiteral("OrdensServico")), QStringLiteral("\"ordensservico\""));
  EXPECT_EQ(db::postgres::QuoteName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

}  // namespace
