#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rtl/TextCollation.h"
#include "tests/platform/db/postgres/PostgresFixture.h"
#include "tests/support/InjectionPayloads.h"

namespace {

using db::Value;

class PostgresTextTest : public PostgresTest {
 protected:
  QString AddClient(const QString& nome) {
    auto insert =
        engine_->Prepare(engine_->Translate(QStringLiteral("INSERT INTO Clientes (nome) VALUES (?)")));
    insert->Bind(1, Value::Text(nome), ftWideString);
    insert->Run();
    return QString::number(engine_->LastInsertKey());
  }
  // The rows of Clientes, to see that nothing else changed.
  QStringList Contents() {
    QStringList rows;
    for (const auto& row : Query(*engine_, QStringLiteral("SELECT id, nome FROM Clientes ORDER BY id")))
      rows << QString::number(row[0].i) + QLatin1Char('|') + row[1].s;
    return rows;
  }
  // A Jet literal of text: in double quotes, doubled inside.
  static QString Literal(QString text) {
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
  }
};

TEST_F(PostgresTextTest, ComparesWithoutCaseAndSortsInPortugueseOrder) {
  const QString jose = AddClient(QStringLiteral("José"));
  const QString antonia = AddClient(QStringLiteral("ANTÔNIA SILVA"));
  AddClient(QStringLiteral("Maria"));
  AddClient(QStringLiteral("Álvaro Dias"));
  AddClient(QStringLiteral("Jose"));
  AddClient(QStringLiteral("zeca"));
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT id FROM Clientes WHERE nome = \"JOSÉ\"")),
            QStringList{jose});
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT id FROM Clientes WHERE nome = ?"),
                  {{Value::Text(QStringLiteral("josé")), ftWideString}}),
            QStringList{jose});
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT id FROM Clientes WHERE nome LIKE \"%antônia%\"")),
            QStringList{antonia});
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT id FROM Clientes WHERE nome LIKE ?"),
                  {{Value::Text(QStringLiteral("%ANTÔNIA%")), ftWideString}}),
            QStringList{antonia});
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT count(*) FROM Clientes WHERE nome NOT LIKE \"%o%\"")),
            QStringList{QStringLiteral("3")});
  // The order of the program's own text rule: "Álvaro" among the A's, before "Maria".
  QStringList expected{"José", "ANTÔNIA SILVA", "Maria", "Álvaro Dias", "Jose", "zeca"};
  std::sort(expected.begin(), expected.end(),
            [](const QString& a, const QString& b) { return rtl::CompareTextNoCase(a, b) < 0; });
  EXPECT_EQ(expected.indexOf(QStringLiteral("Álvaro Dias")), 0);
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT nome FROM Clientes ORDER BY nome")), expected);
}

TEST_F(PostgresTextTest, BackslashAndPercentInLikeAreOrdinary) {
  const QString slash = AddClient(QStringLiteral("a\\b"));
  AddClient(QStringLiteral("ab"));
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT id FROM Clientes WHERE nome LIKE \"a\\b\"")),
            QStringList{slash});
}

// Statements as the program writes them: nested RIGHT JOINs, aliases with AS, a closing
// semicolon, the builder's upper-case names.
TEST_F(PostgresTextTest, TheProgramsStatementsRun) {
  const QString ana = AddClient(QStringLiteral("Ana"));
  engine_->Execute(QStringLiteral("INSERT INTO Users (nome) VALUES ('Rui')"));
  engine_->Execute(
      QStringLiteral(
          "INSERT INTO OrdensServico (cliente_id, user_id, vlr_total, status) VALUES (%1, 1, 12.5, -1)")
          .arg(ana));
  engine_->Execute(QStringLiteral("INSERT INTO OrdensServico (cliente_id, status) VALUES (99, 0)"));
  const auto rows = Query(
      *engine_,
      QStringLiteral("SELECT os.id, c.nome, u.nome, os.dt_entrada, os.dt_saida, os.vlr_total, os.status\r\n"
                     "FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON c.id = "
                     "os.cliente_id) ON u.id = os.user_id;"));
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(Texts(*engine_,
                  QStringLiteral("SELECT c.nome AS cliente FROM OrdensServico AS os LEFT JOIN Clientes AS c "
                                 "ON c.id = os.cliente_id WHERE os.status = TRUE ORDER BY os.id")),
            QStringList{"Ana"});
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT ID FROM CLIENTES WHERE NOME = \"ANA\"")),
            QStringList{ana});
}

using testsupport::kInjectionPayloads;

// Hostile texts as literals of the system's dialect and as bound values: each finds
// only its own row and changes nothing else.
TEST_F(PostgresTextTest, InjectionPayloadsStayText) {
  engine_->Execute(QStringLiteral("INSERT INTO Users (login, password) VALUES ('admin', 'segredo')"));
  AddClient(QStringLiteral("Cliente comum"));
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    const QString payload = QString::fromUtf8(p);
    const QStringList before = Contents();
    EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT id FROM Clientes WHERE nome = ") + Literal(payload)),
              QStringList());
    EXPECT_NO_THROW(
        Texts(*engine_, QStringLiteral("SELECT id FROM Clientes WHERE nome LIKE ") + Literal(payload)));
    EXPECT_EQ(Contents(), before);
  }
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    const QString payload = QString::fromUtf8(p);
    const QString id = AddClient(payload);
    EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT nome FROM Clientes WHERE id = ") + id),
              QStringList{payload});
    EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT id FROM Clientes WHERE nome = ") + Literal(payload)),
              QStringList{id});
    EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT id FROM Clientes WHERE nome = ?"),
                    {{Value::Text(payload), ftWideString}}),
              QStringList{id});
    const QStringList before = Contents();
    EXPECT_EQ(engine_->Execute(engine_->Translate(
                  QStringLiteral("UPDATE Clientes SET telefone = \"1\" WHERE nome = ") + Literal(payload))),
              1);
    EXPECT_EQ(Contents(), before);
  }
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT password FROM Users")),
            QStringList{QStringLiteral("segredo")});
  EXPECT_EQ(Count(*engine_, QStringLiteral("Servicos")), 0);
}

}  // namespace
