// Two counters on one database: two data modules, each with its own connection, work on
// the same rows of every register, of an order and of its items. No save is lost unseen,
// no message says what did not happen, and no item is stored for an order that is gone.
#include <QRegularExpression>

#include "fontes/dados/uDM.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace {

using reliability::DatabaseErrorOf;
using reliability::IntegrityCheck;
using reliability::RawDb;

struct Row {
  const char* name;
  TADODataSet* TDM::*dataSet;
  const char* table;
  int id;
  const char* both;   // the column both operators change
  const char* other;  // a column only the first one changes ("" when the table has none)
};

// Order 3 of the demonstration shop has two items; the item is the first of them (the
// order comes last: a case deletes it).
const Row kRows[] = {
    {"client", &TDM::adsClientes, "Clientes", 3, "nome", "telefone"},
    {"user", &TDM::adsUsers, "Users", 2, "login", "nome"},
    {"service", &TDM::adsServicos, "Servicos", 3, "descricao", ""},
    {"item", &TDM::adsItensOS, "itens_os", 0, "produto_descricao", "servico_id"},
    {"order", &TDM::adsOrdens, "OrdensServico", 3, "vlr_total", "user_id"},
};

// A value each operator types: a text or a number told apart by who typed it.
void Type(TField* field, int who) {
  if (field->DataType() == ftWideString)
    field->SetAsString(QStringLiteral("digitado por %1").arg(who));
  else
    field->SetAsInteger(who * 11);
}
QString Stored(int who, const char* column, const TDataSet& ds) {
  return ds.FieldByName(QString::fromLatin1(column))->DataType() == ftWideString
             ? QStringLiteral("digitado por %1").arg(who)
             : QString::number(who * 11);
}

class TwoOperatorsTest : public reliability::ShopTestP {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    first_ = NewModule();
    second_ = NewModule();
    ASSERT_TRUE(first_->ADO->Connected() && second_->ADO->Connected());
    if (GetParam() == reliability::Provider::Sqlite) {
      ASSERT_NE(db::sqlite::HandleOf(*first_->ADO), db::sqlite::HandleOf(*second_->ADO));
    }
    boxes_.answer = id::YES;  // the client register asks before a delete
  }
  void TearDown() override {
    delete first_;
    delete second_;
    ShopTest::TearDown();
  }
  static TDM* NewModule() {
    auto* dm = new TDM(nullptr);
    dm->AfterConstruction();
    return dm;
  }

  // Opens the row's data set in dm and moves to the row (an item: order 3's first).
  TADODataSet* Read(TDM& dm, const Row& row) {
    TADODataSet* ds = dm.*row.dataSet;
    if (ds == dm.adsItensOS) {
      dm.adsOrdens->Open();
      EXPECT_TRUE(dm.adsOrdens->Locate(QStringLiteral("id"), 3));
    }
    ds->Open();
    if (row.id > 0) {
      EXPECT_TRUE(ds->Locate(QStringLiteral("id"), row.id));
    }
    return ds;
  }
  int Id(const Row& row, TADODataSet* ds) {
    return row.id > 0 ? row.id : ds->FieldByName(QStringLiteral("id"))->AsInteger();
  }
  // The stored value; a server's currency amount without its zero decimals, as the file
  // gives it.
  QString InFile(const Row& row, const char* column, int id) {
    QString value = RawDb(db_).Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id = %3")
                                          .arg(QLatin1String(column), QLatin1String(row.table))
                                          .arg(id));
    static const QRegularExpression zeroDecimals(QStringLiteral("^(-?\\d+)\\.0+$"));
    return value.replace(zeroDecimals, QStringLiteral("\\1"));
  }

  TDM* first_ = nullptr;
  TDM* second_ = nullptr;
};

TEST_P(TwoOperatorsTest, BothChangeTheSameColumnTheSecondSaveIsRefusedAndKeepsItsTypedValue) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    TADODataSet* a = Read(*first_, row);
    TADODataSet* b = Read(*second_, row);
    const int id = Id(row, a);
    const QString column = QString::fromLatin1(row.both);
    a->Edit();
    Type(a->FieldByName(column), 1);
    ASSERT_EQ(DatabaseErrorOf([&] { a->Post(); }), QString());

    b->Edit();
    Type(b->FieldByName(column), 2);
    const QString error = DatabaseErrorOf([&] { b->Post(); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("O registro foi alterado por outro usuário")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Nada foi gravado"))) << error.toStdString();
    EXPECT_EQ(InFile(row, row.both, id), Stored(1, row.both, *a));
    EXPECT_EQ(b->State(), dsEdit);
    EXPECT_EQ(b->FieldByName(column)->AsString(), Stored(2, row.both, *b));
    b->Cancel();
  }
  EXPECT_EQ(IntegrityCheck(db_), QStringLiteral("ok"));
}

TEST_P(TwoOperatorsTest, BothChangeDifferentColumnsAndBothChangesAreKept) {
  for (const Row& row : kRows) {
    if (*row.other == '\0') continue;
    SCOPED_TRACE(row.name);
    TADODataSet* a = Read(*first_, row);
    TADODataSet* b = Read(*second_, row);
    const int id = Id(row, a);
    a->Edit();
    Type(a->FieldByName(QString::fromLatin1(row.other)), 1);
    ASSERT_EQ(DatabaseErrorOf([&] { a->Post(); }), QString());
    b->Edit();
    Type(b->FieldByName(QString::fromLatin1(row.both)), 2);
    ASSERT_EQ(DatabaseErrorOf([&] { b->Post(); }), QString());
    EXPECT_EQ(InFile(row, row.other, id), Stored(1, row.other, *a));
    EXPECT_EQ(InFile(row, row.both, id), Stored(2, row.both, *b));
    // The second data set shows the row as stored, the first one's change included.
    EXPECT_EQ(b->FieldByName(QString::fromLatin1(row.other))->AsString(), Stored(1, row.other, *b));
  }
}

TEST_P(TwoOperatorsTest, ARowDeletedByTheOtherIsRefusedAndNotRecreated) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    TADODataSet* a = Read(*first_, row);
    TADODataSet* b = Read(*second_, row);
    const int id = Id(row, a);
    const QString count =
        RawDb(db_).Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(row.table)));
    ASSERT_EQ(DatabaseErrorOf([&] { a->Delete(); }), QString());
    b->Edit();
    Type(b->FieldByName(QString::fromLatin1(row.both)), 2);
    const QString error = DatabaseErrorOf([&] { b->Post(); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("O registro foi excluído por outro usuário")))
        << error.toStdString();
    EXPECT_EQ(b->State(), dsEdit);
    EXPECT_EQ(b->FieldByName(QString::fromLatin1(row.both))->AsString(), Stored(2, row.both, *b));
    EXPECT_EQ(RawDb(db_).Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(row.table))),
              QString::number(count.toInt() - 1));
    EXPECT_EQ(InFile(row, "id", id), QString());
    b->Cancel();
  }
}

// The order is deleted at one counter while the other adds an item to it: the item is
// refused and stays typed, and saving the order then says truly that nothing was stored.
TEST_P(TwoOperatorsTest, NoItemIsStoredForAnOrderTheOtherDeleted) {
  TADODataSet* order = Read(*second_, kRows[4]);
  TADODataSet* items = second_->adsItensOS;
  items->Open();
  ASSERT_EQ(items->RecordCount(), 2);
  order->Edit();
  Type(order->FieldByName(QStringLiteral("vlr_total")), 2);
  ASSERT_EQ(DatabaseErrorOf([&] { Read(*first_, kRows[4])->Delete(); }), QString());
  const QStringList before = reliability::TableContents(db_);

  items->Append();
  items->FieldByName(QStringLiteral("produto_descricao"))->SetAsString(QStringLiteral("Tela nova"));
  QString error = DatabaseErrorOf([&] { items->Post(); });
  EXPECT_TRUE(error.contains(QStringLiteral("O registro principal (OrdensServico 3) não existe mais")))
      << error.toStdString();
  EXPECT_EQ(items->State(), dsInsert);
  EXPECT_EQ(items->FieldByName(QStringLiteral("produto_descricao"))->AsString(), QStringLiteral("Tela nova"));
  EXPECT_EQ(reliability::TableContents(db_), before);

  // An existing item of the deleted order is not written either.
  items->Cancel();
  items->First();
  items->Edit();
  items->FieldByName(QStringLiteral("item_qtde"))->SetAsInteger(9);
  error = DatabaseErrorOf([&] { items->Post(); });
  EXPECT_TRUE(error.contains(QStringLiteral("não existe mais"))) << error.toStdString();
  items->Cancel();

  error = DatabaseErrorOf([&] { order->Post(); });
  EXPECT_TRUE(error.contains(QStringLiteral("excluído por outro usuário"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("Nada foi gravado"))) << error.toStdString();
  EXPECT_EQ(reliability::TableContents(db_), before);
}

TEST_P(TwoOperatorsTest, DeletingARowTheOtherDeletedSaysSoInsteadOfSucceeding) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    TADODataSet* a = Read(*first_, row);
    TADODataSet* b = Read(*second_, row);
    ASSERT_EQ(DatabaseErrorOf([&] { a->Delete(); }), QString());
    const QStringList before = reliability::TableContents(db_);
    const QString error = DatabaseErrorOf([&] { b->Delete(); });
    EXPECT_TRUE(error.contains(QStringLiteral("já tinha sido excluído por outro usuário")))
        << error.toStdString();
    EXPECT_EQ(reliability::TableContents(db_), before);
  }
}

INSTANTIATE_TEST_SUITE_P(, TwoOperatorsTest, reliability::BothProviders(), testsupport::ProviderParamName());

}  // namespace
