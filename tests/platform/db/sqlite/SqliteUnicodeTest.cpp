/*
 * Seeds Clientes with six names that mix case and accents, then runs Jet-style queries through the
 * DbTest fixture. It checks that LIKE, equality and ORDER BY ignore case over non-ASCII letters
 * while accents still count. A second test saves a row through the fixture's dataset, then runs
 * the external sqlite3 program on the same file (path_). That confirms the file passes an
 * integrity check and that the UTF-8 text matches a plain SQL literal.
 */
#include <QProcess>

#include "tests/platform/db/DbFixture.h"

namespace {

using dbtest::DbTest;

class UnicodeTextTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Exec(
        QStringLiteral("INSERT INTO Clientes (nome, telefone) VALUES ('ANTÔNIA SILVA', '1'), ('José', '2'), "
                       "('Maria Souza', '3'), ('Álvaro Dias', '4'), ('bruno', '5'), ('Érica', '6')"));
  }

  // Opens the query and collects the "nome" column of every row in order; the query must therefore
  // select a column called nome.
  QStringList Names(const QString& jetSql) {
    TADODataSet* ds = OpenQuery(jetSql);
    QStringList names;
    for (ds->First(); !ds->Eof(); ds->Next()) names << ds->FieldByName(QStringLiteral("nome"))->AsString();
    return names;
  }
};

TEST_F(UnicodeTextTest, ConditionsAndOrderingIgnoreCaseOverAllOfUnicode) {
  EXPECT_EQ(Names(QStringLiteral(R"(SELECT nome FROM Clientes WHERE nome LIKE "%antônia%")")),
            QStringList{QStringLiteral("ANTÔNIA SILVA")});
  // The builder upper-cases ASCII letters only: "ANTôNIA" must still find her.
  EXPECT_EQ(Names(QStringLiteral(R"(SELECT nome FROM CLIENTES WHERE NOME LIKE "%ANTôNIA%")")),
            QStringList{QStringLiteral("ANTÔNIA SILVA")});
  EXPECT_EQ(Names(QStringLiteral(R"(SELECT nome FROM Clientes WHERE nome = "JOSÉ")")),
            QStringList{QStringLiteral("José")});
  // Accents still distinguish names: "JOSE" does not match "José".
  EXPECT_TRUE(Names(QStringLiteral(R"(SELECT nome FROM Clientes WHERE nome = "JOSE")")).isEmpty());
  // The underscore stands for exactly one character, here the accented É.
  EXPECT_EQ(Names(QStringLiteral(R"(SELECT nome FROM Clientes WHERE nome LIKE "_rica")")),
            QStringList{QStringLiteral("Érica")});
  // Case is ignored and accented letters sort with their base letter. So Álvaro comes before
  // ANTÔNIA (l before n), and lower-case bruno falls between ANTÔNIA and Érica.
  EXPECT_EQ(
      Names(QStringLiteral("SELECT nome FROM Clientes ORDER BY nome")),
      (QStringList{QStringLiteral("Álvaro Dias"), QStringLiteral("ANTÔNIA SILVA"), QStringLiteral("bruno"),
                   QStringLiteral("Érica"), QStringLiteral("José"), QStringLiteral("Maria Souza")}));
}

TEST_F(UnicodeTextTest, TheFileStaysReadableByTheStandardTool) {
  // A save through our connection, then the sqlite3 program on the same file.
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT * FROM Clientes"));
  ds->Append();
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("ÚRSULA"));
  ds->Post();
  QProcess tool;
  tool.start(QStringLiteral("sqlite3"),
             {path_, QStringLiteral(
                         "PRAGMA integrity_check; SELECT count(*) FROM Clientes WHERE nome = 'ÚRSULA';")});
  // waitForFinished returns false if the program cannot start or runs past 30 seconds, which fails
  // the test here instead of reading empty output.
  ASSERT_TRUE(tool.waitForFinished(30000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  // integrity_check prints "ok" and the count prints 1, one per line.
  EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), QStringLiteral("ok\n1"));
}

}  // namespace
