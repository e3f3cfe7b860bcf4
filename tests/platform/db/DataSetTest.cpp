/*
 * Exercises the data set layer over the shop schema on both providers: naming and typing of
 * fields, navigation, Locate, edits, posts, deletes, client-side sort, Refresh and persistent
 * fields. DataSetTest seeds three orders on top of the base fixture, so every test starts from the
 * same rows. DataSetFileTest pins the engine to SQLite for the test that limits the file's pages.
 * The helpers turn a thrown EDatabaseError into its message, list a data set's field names, and
 * read the file back through the sqlite3 command-line tool, so results compare as plain strings.
 */
#include <QProcess>
#include <chrono>

#include "platform/db/EngineFactory.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/db/DbFixture.h"

namespace {

// The order list as the program writes it, with CRLF and the final semicolon. The RIGHT JOINs keep
// every order, so an order without a client or user still shows, with nulls in the joined columns.
const char* const kOrderList =
    "SELECT os.id, c.nome, u.nome, os.dt_entrada, os.dt_saida, os.vlr_total, os.status\r\n"
    "FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON c.id = os.cliente_id) ON "
    "u.id = "
    "os.user_id;";

// The message of the EDatabaseError that call raises ("" when none).
template <typename F>
QString DatabaseErrorOf(F&& call) {
  try {
    call();
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return {};
}

QStringList FieldNames(const TDataSet& ds) {
  QStringList names;
  for (int i = 0; i < ds.FieldCount(); ++i) names << ds.Fields(i)->FieldName();
  return names;
}

// Reads the file with the sqlite3 command-line tool to see values as another program stores them.
// A tool that does not finish within 10 seconds gives a marker text instead of output, and the
// output is trimmed.
QString Sqlite3Cli(const QString& path, const QString& sql) {
  QProcess cli;
  cli.start(QStringLiteral("sqlite3"), {path, sql});
  if (!cli.waitForFinished(10000)) return QStringLiteral("<sqlite3 did not finish>");
  return QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
}

}  // namespace

class DataSetTest : public dbtest::DbTestOnBoth {
 protected:
  // Orders are seeded after the base set-up, so each test starts with three orders alongside the
  // fixture's clients.
  void SetUp() override {
    DbTest::SetUp();
    SeedOrders();
  }
};

// What is about the SQLite file itself: its pages.
class DataSetFileTest : public DataSetTest {
 protected:
  // Pinned to SQLite, since its test limits the file's pages.
  testsupport::Provider Engine() const override { return testsupport::Provider::Sqlite; }
};

INSTANTIATE_TEST_SUITE_P(Engines, DataSetTest, ::testing::ValuesIn(testsupport::BothProviders()),
                         testsupport::ProviderParamName());

TEST_P(DataSetTest, OrderListIsNamedAndTypedAsJetDoes) {
  TADODataSet* ds = OpenQuery(QString::fromUtf8(kOrderList), QStringLiteral("adsOS"));
  // The two nome columns are named with their table alias because the name repeats; the columns
  // that appear once keep the bare column name.
  EXPECT_EQ(FieldNames(*ds),
            QStringList({"id", "c.nome", "u.nome", "dt_entrada", "dt_saida", "vlr_total", "status"}));
  const TFieldType kinds[] = {ftAutoInc,  ftWideString, ftWideString, ftDateTime,
                              ftDateTime, ftBCD,        ftBoolean};
  for (int i = 0; i < ds->FieldCount(); ++i) EXPECT_EQ(ds->Fields(i)->DataType(), kinds[i]) << i;
  // Field lookup ignores case, and a text column reports a size of 255.
  EXPECT_EQ(ds->FieldByName(QStringLiteral("C.NOME"))->Size(), 255);
  ASSERT_EQ(ds->RecordCount(), 3);
  ASSERT_TRUE(ds->Locate(QStringLiteral("id"), 1));  // no order was asked for
  EXPECT_EQ(ds->FieldByName(QStringLiteral("c.nome"))->AsString(), QStringLiteral("Ana"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("u.nome"))->AsString(), QStringLiteral("Davi"));
  ASSERT_TRUE(ds->Locate(QStringLiteral("id"), 3));
  EXPECT_TRUE(ds->FieldByName(QStringLiteral("c.nome"))->IsNull());  // an order without client still shows
  EXPECT_TRUE(ds->FieldByName(QStringLiteral("u.nome"))->IsNull());
  // A join result cannot be modified: Edit raises a read-only error and the state stays in browse.
  EXPECT_FALSE(ds->CanModify());
  EXPECT_TRUE(DatabaseErrorOf([&] { ds->Edit(); }).contains(QStringLiteral("somente leitura")));
  EXPECT_EQ(ds->State(), dsBrowse);
}

TEST_P(DataSetTest, ColumnsOfTheTablesGetTheirKindsAndValues) {
  // The table and column are written in capitals here, yet the fields take the schema's own
  // letters.
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT * FROM ORDENSSERVICO WHERE ID = 2"));
  EXPECT_EQ(FieldNames(*ds), QStringList({"id", "cliente_id", "user_id", "dt_entrada", "vlr_total",
                                          "user_recept_id", "dt_saida", "dt_create", "dt_alt", "status"}));
  const TFieldType kinds[] = {ftAutoInc, ftInteger,  ftInteger,  ftDateTime, ftBCD,
                              ftInteger, ftDateTime, ftDateTime, ftDateTime, ftBoolean};
  for (int i = 0; i < ds->FieldCount(); ++i) EXPECT_EQ(ds->Fields(i)->DataType(), kinds[i]) << i;
  EXPECT_EQ(ds->RecordCount(), 1);
  // FromRaw counts ten-thousandths, as 98765432 is 9876.5432 below, so 12345678 is 1234.5678.
  EXPECT_EQ(ds->FieldByName(QStringLiteral("VLR_TOTAL"))->AsCurrency(), Currency::FromRaw(12345678));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("dt_entrada"))->AsDateTime(),
            rtl::EncodeDate(2024, 4, 1) + rtl::EncodeTime(8, 0, 0, 0));
  EXPECT_FALSE(ds->FieldByName(QStringLiteral("status"))->AsBoolean());
  EXPECT_TRUE(ds->FieldByName(QStringLiteral("dt_saida"))->IsNull());
  // FindField returns null for a missing name, while FieldByName raises an error.
  EXPECT_EQ(ds->FindField(QStringLiteral("nada")), nullptr);
  EXPECT_EQ(DatabaseErrorOf([&] { ds->FieldByName(QStringLiteral("nada")); }),
            QStringLiteral("Campo 'nada' não encontrado."));

  TADODataSet* names = OpenQuery(QStringLiteral("SELECT ID ,NOME FROM CLIENTES WHERE NOME = \"ANA\""));
  EXPECT_EQ(FieldNames(*names), QStringList({"id", "nome"}));  // the column's own name, compared without case
  EXPECT_EQ(names->RecordCount(), 1);
  // Aliases name the fields; a count comes out as an integer and a literal with decimals as a
  // float.
  TADODataSet* aliases =
      OpenQuery(QStringLiteral("SELECT nome AS cliente, COUNT(*) AS n, 1.5 FROM Clientes GROUP BY nome"));
  EXPECT_EQ(FieldNames(*aliases).mid(0, 2), QStringList({"cliente", "n"}));
  EXPECT_EQ(aliases->Fields(1)->DataType(), ftInteger);
  EXPECT_EQ(aliases->Fields(2)->DataType(), ftFloat);
  // Computed amounts keep their decimals; a stored amount stays currency.
  TADODataSet* computed = OpenQuery(QStringLiteral(
      "SELECT 1.0 / 3 AS terco, SUM(vlr_total) AS soma, MAX(vlr_total) AS maior FROM OrdensServico"));
  EXPECT_EQ(computed->FieldByName(QStringLiteral("terco"))->DataType(), ftFloat);
  EXPECT_NEAR(computed->FieldByName(QStringLiteral("terco"))->AsFloat(), 1.0 / 3, 1e-12);
  EXPECT_NEAR(computed->FieldByName(QStringLiteral("soma"))->AsFloat(), 1385.0678, 1e-9);
  EXPECT_EQ(computed->FieldByName(QStringLiteral("maior"))->AsCurrency(), Currency::FromRaw(12345678));
}

TEST_P(DataSetTest, NavigatesLocatesAndReadsRowsWithoutMovingTheCursor) {
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT id, nome FROM Clientes ORDER BY id"));
  // Just after opening, the cursor is on the first row with Bof set. With two clients, a Next past
  // the last row sets Eof while RecNo stays 2. MoveBy(5) from the first row returns 1, the number
  // of rows actually moved.
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(ds->RecNo(), 1);
  ds->Next();
  EXPECT_EQ(ds->RecNo(), 2);
  ds->Next();
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->RecNo(), 2);
  ds->Prior();
  ds->Prior();
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(ds->MoveBy(5), 1);
  ds->SetRecNo(1);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Ana"));

  // ValueAt and DisplayTextAt read by row and column index, both counted from zero, without moving
  // the cursor; a row past the end gives an invalid QVariant.
  EXPECT_EQ(ds->ValueAt(1, 1).toString(), QStringLiteral("Bruno"));
  EXPECT_EQ(ds->DisplayTextAt(1, 0), QStringLiteral("2"));
  EXPECT_FALSE(ds->ValueAt(9, 0).isValid());
  EXPECT_EQ(ds->RecNo(), 1);

  EXPECT_TRUE(ds->Locate(QStringLiteral("id"), 2));
  EXPECT_EQ(ds->RecNo(), 2);
  // A failed Locate leaves the cursor where it was.
  EXPECT_FALSE(ds->Locate(QStringLiteral("id"), 99));
  EXPECT_EQ(ds->RecNo(), 2);
  // Matching is exact and case-sensitive unless loCaseInsensitive or loPartialKey, a prefix match,
  // is given. Several fields are joined with semicolons and take one value each from a list.
  EXPECT_FALSE(ds->Locate(QStringLiteral("nome"), QStringLiteral("ana")));
  EXPECT_TRUE(ds->Locate(QStringLiteral("nome"), QStringLiteral("ana"), loCaseInsensitive));
  EXPECT_TRUE(ds->Locate(QStringLiteral("nome"), QStringLiteral("Bru"), loPartialKey));
  EXPECT_EQ(ds->RecNo(), 2);
  EXPECT_TRUE(ds->Locate(QStringLiteral("id;nome"), QVariantList{1, QStringLiteral("Ana")}));
  EXPECT_EQ(ds->RecNo(), 1);
}

TEST_P(DataSetTest, EditsAndInsertsRoundTripThroughTheFile) {
  TADODataSet* ds = OpenQuery(QStringLiteral("select * from OrdensServico"));
  // While inserting, the pending row already counts, so the three orders read as 4.
  ds->Append();
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->RecordCount(), 4);
  // A time with milliseconds, to check that they survive the round trip.
  const TDateTime entrada = rtl::EncodeDate(2024, 12, 31) + rtl::EncodeTime(23, 59, 58, 250);
  ds->FieldByName(QStringLiteral("cliente_id"))->SetAsInteger(2);
  ds->FieldByName(QStringLiteral("dt_entrada"))->SetAsDateTime(entrada);
  ds->FieldByName(QStringLiteral("vlr_total"))->SetAsCurrency(Currency::FromRaw(98765432));  // 9876.5432
  ds->FieldByName(QStringLiteral("status"))->SetAsBoolean(true);
  ds->Post();
  EXPECT_EQ(ds->State(), dsBrowse);
  const int id = ds->FieldByName(QStringLiteral("id"))->AsInteger();
  EXPECT_EQ(id, 4);  // the database's auto-number, read back

  ASSERT_TRUE(ds->Locate(QStringLiteral("id"), 1));
  ds->Edit();
  // A currency field accepts the text 10.1, and Clear stores a null.
  ds->FieldByName(QStringLiteral("vlr_total"))->SetAsString(QStringLiteral("10.1"));
  ds->FieldByName(QStringLiteral("dt_saida"))->Clear();
  ds->Post();

  // A second data set rereads the row from storage rather than from the first data set's snapshot.
  TADODataSet* again = OpenQuery(QStringLiteral("SELECT * FROM ORDENSSERVICO WHERE ID = %1").arg(id));
  EXPECT_EQ(again->FieldByName(QStringLiteral("dt_entrada"))->AsDateTime(), entrada);
  EXPECT_EQ(again->FieldByName(QStringLiteral("vlr_total"))->AsCurrency(), Currency::FromRaw(98765432));
  EXPECT_TRUE(again->FieldByName(QStringLiteral("status"))->AsBoolean());
  EXPECT_TRUE(again->FieldByName(QStringLiteral("user_id"))->IsNull());

  // What another tool sees: readable dates, plain amounts, yes/no as -1 and 0.
  if (OnServer()) return;
  // Only the file engine gets here. Row 1 shows the edit: 10.1 stored as written, and dt_saida as
  // a real NULL.
  EXPECT_EQ(Sqlite3Cli(path_, QStringLiteral(
                                  "SELECT dt_entrada, vlr_total, status FROM OrdensServico WHERE id = 4")),
            QStringLiteral("2024-12-31 23:59:58.250|9876.5432|-1"));
  EXPECT_EQ(
      Sqlite3Cli(path_, QStringLiteral("SELECT vlr_total, quote(dt_saida) FROM OrdensServico WHERE id = 1")),
      QStringLiteral("10.1|NULL"));
}

TEST_P(DataSetTest, RefusedPostKeepsEverythingTypedAndCanBeRetried) {
  // ExecNative takes one statement per engine: a SQLite trigger and a server trigger function,
  // each refusing the name proibido on insert.
  ExecNative(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON Clientes WHEN NEW.nome = 'proibido' "
                            "BEGIN SELECT RAISE(ABORT, 'nome proibido'); END;"),
             QStringLiteral("CREATE FUNCTION recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                            "IF NEW.nome = 'proibido' THEN RAISE EXCEPTION 'nome proibido'; END IF; "
                            "RETURN NEW; END $$; CREATE TRIGGER recusa BEFORE INSERT ON Clientes "
                            "FOR EACH ROW EXECUTE FUNCTION recusa();"));
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT id, nome, telefone FROM Clientes;"));
  ds->Append();
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("proibido"));
  ds->FieldByName(QStringLiteral("telefone"))->SetAsString(QStringLiteral("5555"));
  // The refused post keeps the insert open with every typed value, and the pending row still
  // counts: two clients plus it make 3. After the name is changed, the same post succeeds.
  const QString refusal = DatabaseErrorOf([&] { ds->Post(); });
  EXPECT_TRUE(refusal.contains(QStringLiteral("recusou"))) << refusal.toStdString();
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("telefone"))->AsString(), QStringLiteral("5555"));
  EXPECT_EQ(ds->RecordCount(), 3);
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("permitido"));
  ds->Post();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT telefone FROM Clientes WHERE nome = 'permitido'")),
            QStringLiteral("5555"));
}

TEST_P(DataSetTest, UpdateOfARowAnotherProgramDeletedIsRefused) {
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT id, nome FROM Clientes"));
  ds->Edit();
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Ana Maria"));
  // The row under edit, id 1, is deleted by another statement between Edit and Post.
  Exec(QStringLiteral("DELETE FROM Clientes WHERE id = 1"));
  EXPECT_TRUE(DatabaseErrorOf([&] { ds->Post(); }).contains(QStringLiteral("excluído")));
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Ana Maria"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Clientes")),
            QStringLiteral("1"));  // nothing re-created
}

TEST_P(DataSetTest, WriteBlockedByAnotherProgramWaitsThenFailsWithoutLoss) {
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT id, nome FROM Clientes"));
  // Another program in the middle of a write to the same row.
  db::EngineRequest request;
  request.dataSource = shop_.dataSource;
  request.password = shop_.password;
  const auto other = db::OpenEngine(request);
  // The second engine on the same data source begins a write with a 5-second deadline and updates
  // row 1 without changing it, holding its write open while the data set posts.
  other->BeginWrite(std::chrono::steady_clock::now() + std::chrono::seconds(5));
  other->Execute(other->Translate(QStringLiteral("UPDATE Clientes SET telefone = telefone WHERE id = 1")));
  ds->Edit();
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Ana Paula"));
  // The post waits and then fails with a blocked message; nothing typed is lost. After the other
  // write is rolled back, the same post succeeds.
  const QString error = DatabaseErrorOf([&] { ds->Post(); });
  EXPECT_TRUE(error.contains(QStringLiteral("bloqueado"))) << error.toStdString();
  EXPECT_EQ(ds->State(), dsEdit);
  other->RollbackWrite();
  ds->Post();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT nome FROM Clientes WHERE id = 1")), QStringLiteral("Ana Paula"));
}

TEST_F(DataSetFileTest, FullDiskRefusesThePostAndKeepsTheRow) {
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT id, nome FROM Clientes"));
  // Caps the file at its current page count, so any growth fails. Rows of 200 characters are then
  // appended, at most 200 of them, until a post is refused.
  const int pages = dbtest::RawDb(path_).Scalar(QStringLiteral("PRAGMA page_count")).toInt();
  connection_->Execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
  ds->Append();
  const QString big(200, QLatin1Char('x'));
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(big);
  int posted = 0;
  QString error;
  for (; posted < 200 && error.isEmpty(); ++posted) {
    error = DatabaseErrorOf([&] { ds->Post(); });
    if (error.isEmpty()) {
      ds->Append();
      ds->FieldByName(QStringLiteral("nome"))->SetAsString(big);
    }
  }
  EXPECT_TRUE(error.contains(QStringLiteral("Disco cheio"))) << error.toStdString();
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("nome"))->AsString(), big);
}

TEST_P(DataSetTest, FieldSettersCheckStateKindAndSize) {
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT * FROM itens_os"));
  TField* qtde = ds->FieldByName(QStringLiteral("item_qtde"));
  EXPECT_EQ(DatabaseErrorOf([&] { qtde->SetAsFloat(2); }),
            QStringLiteral("O registro não está em edição nem em inclusão."));
  ds->Edit();
  // The auto-increment id cannot be set. A field made read-only is refused under its display
  // label, not its name.
  EXPECT_EQ(DatabaseErrorOf([&] { ds->FieldByName(QStringLiteral("id"))->SetAsInteger(7); }),
            QStringLiteral("O campo 'id' não pode ser alterado."));
  ds->FieldByName(QStringLiteral("servico_id"))->SetReadOnly(true);
  ds->FieldByName(QStringLiteral("servico_id"))->SetDisplayLabel(QStringLiteral("Serviço"));
  EXPECT_EQ(DatabaseErrorOf([&] { ds->FieldByName(QStringLiteral("servico_id"))->SetAsInteger(7); }),
            QStringLiteral("O campo 'Serviço' não pode ser alterado."));
  const struct {
    const char* field;
    const char* text;
    const char* error;
  } conversions[] = {
      {"os_id", "abc", "'abc' não é um número inteiro válido."},
      {"item_qtde", "1x", "'1x' não é um número válido."},
      {"item_vlr", "R$", "'R$' não é um valor monetário válido."},
  };
  // Bad text raises EConvertError, not EDatabaseError, with a message for each kind of field.
  for (const auto& c : conversions) {
    try {
      ds->FieldByName(QString::fromUtf8(c.field))->SetAsString(QString::fromUtf8(c.text));
      ADD_FAILURE() << c.field;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
    }
  }
  TField* descricao = ds->FieldByName(QStringLiteral("produto_descricao"));
  // The limit is 255 characters: 256 are refused and 255 accepted.
  EXPECT_TRUE(DatabaseErrorOf([&] {
                descricao->SetAsString(QString(256, QLatin1Char('a')));
              }).contains(QStringLiteral("no máximo 255")));
  descricao->SetAsString(QString(255, QLatin1Char('a')));
  // Empty text makes a numeric field null while OldValue still holds the stored 1; Cancel brings
  // that value back.
  qtde->SetAsString(QString());
  EXPECT_TRUE(qtde->IsNull());
  EXPECT_EQ(qtde->OldValue().toDouble(), 1.0);
  ds->Cancel();
  EXPECT_EQ(qtde->AsFloat(), 1.0);
}

TEST_P(DataSetTest, RequiredFieldIsCheckedAtPost) {
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT * FROM itens_os WHERE OS_ID = 7"));
  // Required is set on the field at run time and is checked only at Post; the insert stays open so
  // the missing value can still be given.
  ds->FieldByName(QStringLiteral("os_id"))->SetRequired(true);
  ds->Append();
  EXPECT_EQ(DatabaseErrorOf([&] { ds->Post(); }), QStringLiteral("Field 'os_id' must have a value"));
  EXPECT_EQ(ds->State(), dsInsert);
  ds->FieldByName(QStringLiteral("os_id"))->SetAsInteger(7);
  ds->Post();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM itens_os WHERE os_id = 7")), QStringLiteral("1"));
}

// Numbers sort without extracted keys: ties keep the rows' own order, nulls come first
// ascending and last descending, as with texts.
TEST_P(DataSetTest, NumericSortIsStableWithNulls) {
  Exec(
      QStringLiteral("INSERT INTO OrdensServico (id, cliente_id, vlr_total, dt_entrada) VALUES "
                     "(101, 2, 10, '2024-01-02'), (102, NULL, 5, '2024-01-01'), (103, 2, 5, NULL), "
                     "(104, 1, 10, '2024-01-01'), (105, 1, NULL, '2024-01-03'), (106, 2, 10, '2024-01-02')"));
  TADODataSet* ds = OpenQuery(
      QStringLiteral("SELECT id, cliente_id, vlr_total, dt_entrada FROM OrdensServico WHERE id > 100"));
  // Lists the rows' ids minus 100, in the data set's current order.
  auto ids = [&] {
    QStringList out;
    for (int r = 0; r < ds->RecordCount(); ++r) out << QString::number(ds->ValueAt(r, 0).toInt() - 100);
    return out.join(QLatin1Char(','));
  };
  // Sorting by vlr_total ascending gives the null amount of row 5 first, then the 5s as 2,3 and
  // the 10s as 1,4,6, each group in its own order. With cliente_id DESC, vlr_total, the clients
  // numbered 2 come first ordered by amount (3, then 1 and 6 tied), then the 1s with row 5's null
  // amount before 4, and the null client of row 2 last.
  const struct {
    const char* sort;
    const char* ids;
  } cases[] = {{"vlr_total", "5,2,3,1,4,6"},
               {"cliente_id DESC, vlr_total", "3,1,6,5,4,2"},
               {"dt_entrada, id DESC", "3,4,2,6,1,5"},
               {"id DESC", "6,5,4,3,2,1"}};
  for (const auto& c : cases) {
    ds->SetSort(QString::fromUtf8(c.sort));
    EXPECT_EQ(ids(), QString::fromUtf8(c.ids)) << c.sort;
  }
}

TEST_P(DataSetTest, SortOrdersTheSnapshotOnTheClient) {
  Exec(QStringLiteral("INSERT INTO Clientes (id, nome) VALUES (3, 'ana'), (4, NULL), (5, 'carla')"));
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT id, nome FROM Clientes"));
  auto ids = [&] {
    QStringList out;
    for (int r = 0; r < ds->RecordCount(); ++r) out << ds->ValueAt(r, 0).toString();
    return out.join(QLatin1Char(','));
  };
  // Trace for nome DESC, id: carla (5), then Bruno (2); Ana and ana tie without case and fall back
  // to id as 1,3; the null name (4) comes last.
  ds->SetSort(QStringLiteral("nome DESC, id"));
  EXPECT_EQ(ids(), QStringLiteral("5,2,1,3,4"));
  ds->SetSort(QStringLiteral("nome, id DESC"));
  EXPECT_EQ(ids(), QStringLiteral("4,3,1,2,5"));  // nulls first, case ignored
  // An empty sort gives back the snapshot's own order.
  ds->SetSort(QString());
  EXPECT_EQ(ids(), QStringLiteral("1,2,3,4,5"));
  EXPECT_EQ(DatabaseErrorOf([&] { ds->SetSort(QStringLiteral("nada")); }),
            QStringLiteral("Campo 'nada' não encontrado."));

  // With the rows sorted by nome, renaming carla to Aaron and posting reorders the rows to
  // 4,5,1,3,2.
  ds->SetSort(QStringLiteral("nome"));
  ASSERT_TRUE(ds->Locate(QStringLiteral("id"), 5));
  ds->Edit();
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Aaron"));
  ds->Post();
  EXPECT_EQ(ids(), QStringLiteral("4,5,1,3,2"));
  EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 5);  // the cursor moved with the row
}

TEST_P(DataSetTest, PersistentFieldsBindByNameAndAreTheOnlyFields) {
  // NewQuery leaves the data set closed, so persistent fields can be attached before Open.
  TADODataSet* ds =
      NewQuery(QStringLiteral("SELECT id, nome, telefone FROM Clientes;"), QStringLiteral("adsClientes"));
  auto* id = new TAutoIncField(&owner_);
  id->SetName(QStringLiteral("adsClientesid"));
  id->SetFieldName(QStringLiteral("id"));
  id->SetDisplayLabel(QStringLiteral("Código"));
  id->SetDisplayFormat(QStringLiteral("00000"));
  id->SetDataSet(ds);
  auto* nome = new TWideStringField(&owner_);
  nome->SetName(QStringLiteral("adsClientesnome"));
  // The field name NOME binds to the column nome, matched without case.
  nome->SetFieldName(QStringLiteral("NOME"));
  nome->SetDataSet(ds);
  ds->Open();
  EXPECT_EQ(ds->FieldCount(), 2);
  EXPECT_EQ(ds->Fields(1), nome);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("nome")), nome);
  // Once any field is persistent, only persistent fields exist, so telefone, though selected, has
  // no field.
  EXPECT_EQ(ds->FindField(QStringLiteral("telefone")), nullptr);
  // The display format 00000 pads id 1 to 00001.
  EXPECT_EQ(id->DisplayText(), QStringLiteral("00001"));
  EXPECT_EQ(nome->Size(), 255);
  EXPECT_EQ(owner_.FindComponent(QStringLiteral("adsClientesnome")), nome);
  EXPECT_THROW(nome->SetDataSet(nullptr), EDatabaseError);  // not while open
  ds->Close();
  EXPECT_EQ(ds->FieldCount(), 2);  // persistent fields outlive Close

  // A field of the wrong type keeps the data set from opening. Renamed to a column the query
  // lacks, it is refused as not found; once deleted, it no longer stands in the way.
  auto* wrong = new TDateTimeField(&owner_);
  wrong->SetFieldName(QStringLiteral("telefone"));
  wrong->SetDataSet(ds);
  EXPECT_EQ(
      DatabaseErrorOf([&] { ds->Open(); }),
      QStringLiteral("Tipo incompatível no campo 'telefone': esperado DateTime, encontrado WideString."));
  EXPECT_FALSE(ds->Active());
  wrong->SetFieldName(QStringLiteral("fax"));
  EXPECT_EQ(DatabaseErrorOf([&] { ds->Open(); }), QStringLiteral("Campo 'fax' não encontrado."));
  delete wrong;
  ds->Open();
  EXPECT_EQ(ds->FieldCount(), 2);
}

TEST_P(DataSetTest, DeleteRemovesTheRowAndAnAbortInBeforeDeleteKeepsIt) {
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT id, nome FROM Clientes"));
  bool confirm = false;
  // The handler aborts until confirm is set, so the first Delete raises EAbort and both rows stay.
  ds->BeforeDelete = [&](TDataSet&) {
    if (!confirm) rtl::Abort();
  };
  EXPECT_THROW(ds->Delete(), EAbort);
  EXPECT_EQ(ds->RecordCount(), 2);
  confirm = true;
  ds->Delete();
  // The deleted row was the current one, Ana, so the cursor moves on to Bruno.
  EXPECT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Bruno"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("1"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT id FROM Clientes")), QStringLiteral("2"));
  Exec(QStringLiteral("DELETE FROM Clientes"));
  // Already gone elsewhere: it leaves the list all the same, and the operator is told.
  try {
    ds->Delete();
    ADD_FAILURE() << "a delete of a row already gone reported success";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("já tinha sido excluído por outro usuário")));
  }
  // After the failed delete of a row already gone elsewhere, the data set is empty with Eof and
  // Bof both set, and one more Delete throws.
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_TRUE(ds->Eof() && ds->Bof());
  EXPECT_THROW(ds->Delete(), EDatabaseError);
}

TEST_P(DataSetTest, RefreshRereadsAndKeepsTheCurrentRow) {
  TADODataSet* ds = OpenQuery(QStringLiteral("SELECT id, nome FROM Clientes"));
  TField* nome = ds->FieldByName(QStringLiteral("nome"));
  // The cursor sits on the last row, id 2. The other statement adds id 0 and renames id 2, and
  // Refresh keeps the cursor on id 2 with its new name.
  ds->Last();
  Exec(QStringLiteral(
      "INSERT INTO Clientes (id, nome) VALUES (0, 'Zero'); UPDATE Clientes SET nome = 'Beto' WHERE id = 2"));
  ds->Refresh();
  EXPECT_EQ(ds->RecordCount(), 3);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("nome")), nome);  // the same field objects
  EXPECT_EQ(nome->AsString(), QStringLiteral("Beto"));
}

// Aliases keep their letters as written on both engines, brackets and all.
TEST_P(DataSetTest, AliasesAreNamedAsWritten) {
  TADODataSet* ds = OpenQuery(
      QStringLiteral("SELECT nome AS Cliente, telefone AS [Fone Fixo], COUNT(*) AS Total, Clientes.ID FROM "
                     "Clientes GROUP BY nome, telefone, Clientes.id ORDER BY Nome DESC"));
  // The bracketed alias loses its brackets; Clientes.ID, which has no alias, takes the column's
  // own name, id.
  EXPECT_EQ(FieldNames(*ds), QStringList({"Cliente", "Fone Fixo", "Total", "id"}));
  // ORDER BY Nome DESC puts Bruno first, and the alias is found without case.
  EXPECT_EQ(ds->FieldByName(QStringLiteral("cliente"))->AsString(), QStringLiteral("Bruno"));
}

// The statements the program writes select, order and compare alike on both engines:
// without case, accents in Portuguese order, dates and yes/no from Jet's literals.
TEST_P(DataSetTest, FiltersAndOrdersGiveTheSameRowsOnBothEngines) {
  // Ana and ANA tie under the case-blind order and keep their id order in both directions; álvaro
  // and Érica sort as a and e. The empty telephone matches the empty literal, and the null one
  // does not.
  Exec(
      QStringLiteral("INSERT INTO Clientes (nome, telefone) VALUES ('álvaro', '3'), ('Érica', ''), ('zeca', "
                     "NULL), ('ANA', '4')"));
  const struct {
    const char* sql;
    const char* rows;
  } cases[] = {
      {"SELECT nome FROM Clientes ORDER BY nome", "álvaro,Ana,ANA,Bruno,Érica,zeca"},
      {"SELECT nome FROM Clientes ORDER BY nome DESC", "zeca,Érica,Bruno,Ana,ANA,álvaro"},
      {"SELECT nome FROM Clientes WHERE nome LIKE \"a%\" ORDER BY id", "Ana,ANA"},
      {"SELECT nome FROM Clientes WHERE nome = \"ana\" ORDER BY id", "Ana,ANA"},
      {"SELECT nome FROM Clientes WHERE telefone = \"\" ORDER BY id", "Érica"},
      {"SELECT id FROM OrdensServico WHERE dt_entrada >= \"2024-04-01\" ORDER BY id", "2,3"},
      {"SELECT id FROM OrdensServico WHERE dt_entrada BETWEEN \"2024-03-01\" AND \"2024-04-01 23:59:59\" "
       "ORDER BY id",
       "1,2"},
      {"SELECT id FROM OrdensServico WHERE status = TRUE ORDER BY id", "1,3"},
      {"SELECT id FROM OrdensServico WHERE vlr_total > 100 ORDER BY vlr_total DESC", "2,1"},
      {"SELECT nome FROM CLIENTES WHERE ID IN (SELECT CLIENTE_ID FROM ORDENSSERVICO) ORDER BY NOME",
       "Ana,Bruno"},
      {"SELECT os.id, c.nome FROM OrdensServico os INNER JOIN Clientes c ON c.id = os.cliente_id ORDER BY "
       "c.nome",
       "1|Ana,2|Bruno"},
  };
  for (const auto& c : cases) {
    TADODataSet* ds = OpenQuery(QString::fromUtf8(c.sql));
    QStringList rows;
    // Each row becomes its fields' texts joined by |, and the rows are joined by commas.
    for (ds->First(); !ds->Eof(); ds->Next()) {
      QStringList row;
      for (int f = 0; f < ds->FieldCount(); ++f) row << ds->Fields(f)->AsString();
      rows << row.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows.join(QLatin1Char(',')), QString::fromUtf8(c.rows)) << c.sql;
  }
}

// Names qualified with their table, and the table a data set writes, keep their capitals
// on the server, which folds them to lower case.
TEST_P(DataSetTest, TablesAreNamedAsWritten) {
  TADODataSet* ds = OpenQuery(QStringLiteral(
      "SELECT * FROM Clientes INNER JOIN [OrdensServico] ON Clientes.id = OrdensServico.cliente_id"));
  // Columns repeated across the joined tables get table-qualified names with the brackets dropped;
  // the others keep the bare name.
  EXPECT_EQ(FieldNames(*ds).mid(0, 4), QStringList({"Clientes.id", "nome", "telefone", "OrdensServico.id"}));
  EXPECT_EQ(OpenQuery(QStringLiteral("SELECT * FROM Clientes"))->UpdateTable(), QStringLiteral("Clientes"));
  // The file names them as its schema does, the server as written.
  TADODataSet* upper = OpenQuery(QStringLiteral("select id, nome from CLIENTES"));
  // Written in capitals, the update table comes back as written on the server and with the
  // schema's letters on the file; either way, the post must still reach the row.
  EXPECT_EQ(upper->UpdateTable(), OnServer() ? QStringLiteral("CLIENTES") : QStringLiteral("Clientes"));
  upper->Edit();
  upper->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Ana Lúcia"));
  upper->Post();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT nome FROM Clientes WHERE id = 1")), QStringLiteral("Ana Lúcia"));
}
