/*
 * Checks that values bound into prepared commands on the Postgres engine come back as the same
 * kind and value, and that result columns report their type, key, auto-increment, table, size and
 * origin. The first test writes three rows (ordinary values, extreme values, all nulls) into
 * OrdensServico with one joined itens_os row each. It reads them back both through Read and
 * through Load into a RowStore, then checks the kinds of aggregate results. The second test covers
 * TRUE/FALSE literals, affected-row counts, key-column counts and name quoting. Every statement is
 * written with ? placeholders and goes through Translate before Prepare or Execute.
 */
#include <gtest/gtest.h>

#include "platform/db/postgres/PostgresDialect.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "tests/platform/db/postgres/PostgresFixture.h"

namespace {

using db::Value;

class PostgresValuesTest : public PostgresTest {};

// Every kind written through bound values, read back as the same kind.
TEST_F(PostgresValuesTest, EveryKindRoundTripsThroughCommands) {
  // A leap day one second before midnight, with milliseconds, tests both the date part and
  // sub-second time.
  const TDateTime when = rtl::ComposeDateTime(rtl::EncodeDate(2024, 2, 29), rtl::EncodeTime(23, 59, 58, 789));
  const TDateTime old = rtl::EncodeDate(1899, 12, 29) - 0.25;  // before the day count's start
  // One record per test row: total, entered and status go into OrdensServico, while quantity and
  // description go into the joined itens_os row.
  struct Row {
    Value total, quantity, entered;
    Value status;
    Value description;
  };
  // Row one holds a currency sum, a floating sum that is inexact in binary, and text with quotes,
  // a backslash and non-ASCII letters. Row two holds a large negative integer, a tiny double, the
  // old date, a zero status and an empty string. Row three is all nulls, so that null round-trips
  // in every kind. Status -1 is how a true boolean reads back (see the second test).
  const Row rows[] = {
      {Value::Int(Currency::FromDouble(0.1).Raw() + Currency::FromDouble(0.2).Raw()), Value::Float(0.1 + 0.2),
       Value::Float(when), Value::Int(-1), Value::Text(QStringLiteral("Ção 'x' \"y\" \\ ü€"))},
      {Value::Int(-123456789012345), Value::Float(-1e-300), Value::Float(old), Value::Int(0),
       Value::Text(QString())},
      {Value::Null(), Value::Null(), Value::Null(), Value::Null(), Value::Null()},
  };
  // Both inserts are prepared once and rebound for each row; cliente_id is always 7.
  auto insert = engine_->Prepare(engine_->Translate(QStringLiteral(
      "INSERT INTO OrdensServico (vlr_total, dt_entrada, status, cliente_id) VALUES (?, ?, ?, ?)")));
  auto item = engine_->Prepare(engine_->Translate(
      QStringLiteral("INSERT INTO itens_os (os_id, item_qtde, produto_descricao) VALUES (?, ?, ?)")));
  for (const Row& row : rows) {
    insert->Bind(1, row.total, ftBCD);
    insert->Bind(2, row.entered, ftDateTime);
    insert->Bind(3, row.status, ftBoolean);
    insert->Bind(4, Value::Int(7), ftInteger);
    insert->Run();
    // The key is read straight after insert->Run, so each item row is linked to the order just
    // written.
    const int64_t id = engine_->LastInsertKey();
    item->Bind(1, Value::Int(id), ftInteger);
    item->Bind(2, row.quantity, ftFloat);
    item->Bind(3, row.description, ftWideString);
    item->Run();
  }

  // ORDER BY o.id returns the rows in insertion order, so the loop below can pair them with rows[]
  // by position.
  auto read = engine_->Prepare(engine_->Translate(QStringLiteral(
      "SELECT o.id, o.vlr_total, i.item_qtde, o.dt_entrada, o.status, i.produto_descricao, o.cliente_id "
      "FROM OrdensServico o INNER JOIN itens_os i ON i.os_id = o.id ORDER BY o.id")));
  ASSERT_EQ(read->ColumnCount(), 7);
  const TFieldType kinds[] = {ftAutoInc, ftBCD, ftFloat, ftDateTime, ftBoolean, ftWideString, ftInteger};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(read->Column(c).type, kinds[c]) << c;
  EXPECT_TRUE(read->Column(0).key);
  EXPECT_TRUE(read->Column(0).autoIncrement);
  // Postgres folds unquoted identifiers to lower case, so the mixed-case table name reports as
  // "ordensservico".
  EXPECT_EQ(read->Column(0).table, QStringLiteral("ordensservico"));
  EXPECT_EQ(read->Column(5).size, 255);
  EXPECT_EQ(read->Column(5).origin, QStringLiteral("produto_descricao"));

  // Each column's storage comes from the same kinds as the reads, so Load into the store and Read
  // are checked against one expected value.
  db::RowStore store;
  std::vector<db::Storage> storages;
  for (TFieldType kind : kinds) storages.push_back(db::StorageOf(kind));
  store.Reset(storages);
  for (const Row& row : rows) {
    ASSERT_TRUE(read->Step());
    const int r = store.AppendRow();
    // All seven columns are loaded, but only columns 1 to 5 are compared: they follow Row's field
    // order, and column 0 is id, hence expected[c - 1].
    for (int c = 0; c < 7; ++c) read->Load(c, kinds[c], store, r);
    const Value expected[] = {row.total, row.quantity, row.entered, row.status, row.description};
    for (int c = 1; c <= 5; ++c) {
      SCOPED_TRACE(c);
      const Value got = read->Read(c, kinds[c]);
      EXPECT_TRUE(got.SameAs(expected[c - 1], db::StorageOf(kinds[c])));
      EXPECT_TRUE(store.Get(r, c).SameAs(expected[c - 1], db::StorageOf(kinds[c])));
    }
  }
  EXPECT_FALSE(read->Step());
  // 0.1 + 0.2 stays exactly 0.3 in currency.
  EXPECT_EQ(rows[0].total.i, 3000);
  // An expression's kind comes from its value; a numeric without scale reads as a double,
  // as the file gives it, and keeps its decimals.
  auto sum = engine_->Prepare(
      engine_->Translate(QStringLiteral("SELECT sum(vlr_total), count(*) FROM OrdensServico")));
  ASSERT_TRUE(sum->Step());
  // An expression column has no declared type, so its kind must be asked of the current row with
  // ValueKind after Step.
  EXPECT_EQ(sum->Column(0).type, ftUnknown);
  EXPECT_EQ(sum->ValueKind(0), ftFloat);
  EXPECT_EQ(sum->ValueKind(1), ftInteger);
  // sum skips the null third row, so the result is 3000 plus the second row's raw total. Read as
  // BCD it stays exact in raw currency units.
  EXPECT_EQ(sum->Read(0, ftBCD).i, 3000 - 123456789012345);
}

TEST_F(PostgresValuesTest, YesNoLiteralsAndKeysOfTheSchema) {
  engine_->Execute(engine_->Translate(QStringLiteral("INSERT INTO OrdensServico (status) VALUES (TRUE)")));
  engine_->Execute(engine_->Translate(QStringLiteral("INSERT INTO OrdensServico (status) VALUES (FALSE)")));
  // The second of the two inserts is expected to get key 2.
  EXPECT_EQ(engine_->LastInsertKey(), 2);
  // A true boolean reads back as the text "-1", and only the first row matches before the update.
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT status FROM OrdensServico WHERE status = TRUE")),
            QStringList{QStringLiteral("-1")});
  // Execute returns the affected-row count: both rows, including the one that was already TRUE.
  EXPECT_EQ(engine_->Execute(engine_->Translate(QStringLiteral("UPDATE OrdensServico SET status = TRUE"))),
            2);
  EXPECT_EQ(engine_->KeyColumnCount(QStringLiteral("OrdensServico")), 1);
  EXPECT_EQ(engine_->KeyColumnCount(QStringLiteral("nao_existe")), 0);
  // QuoteName lower-cases before quoting, matching Postgres's folding of unquoted names, so quoted
  // and unquoted references reach the same table.
  EXPECT_EQ(engine_->QuoteName(QStringLiteral("itens_OS")), QStringLiteral("\"itens_os\""));
}

}  // namespace
