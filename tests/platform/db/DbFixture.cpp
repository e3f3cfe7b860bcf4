/*
 * Builds the scratch database the db tests work on and the helpers they share. DbTest::SetUp
 * either creates the schema on a SQLite file through a temporary RawDb or asks testsupport for a
 * shop database on another engine, and then opens the fixture's connection_ on it. Exec and Scalar
 * go through a second connection that opens on first use, so their SQL reaches the database as
 * another program's would. NewQuery and OpenQuery bind data sets to connection_. SplitStatements
 * cuts a script into the single statements that Exec sends one at a time.
 */
#include "tests/platform/db/DbFixture.h"

#include <QFile>

#include "platform/rtl/Exceptions.h"

namespace dbtest {

// The password property is appended even when empty, so the default argument gives a string that
// ends with an empty password.
QString JetConnectionString(const QString& path, const QString& password) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
         QStringLiteral(";Jet OLEDB:Database Password=") + password;
}

RawDb::RawDb(const QString& path) {
  const QByteArray file = path.toUtf8();
  // A failed open is only recorded as a test failure; the constructor carries on.
  if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    ADD_FAILURE() << "cannot open " << file.constData();
  // Waits up to 2000 ms on a lock held by another connection to the same file instead of failing
  // at once.
  sqlite3_busy_timeout(db_, 2000);
}

RawDb::~RawDb() {
  sqlite3_close_v2(db_);
}

void RawDb::Exec(const QString& sql) {
  char* error = nullptr;
  // sqlite3_exec runs every statement in the string, so one call can carry a whole schema script;
  // the error text is allocated by SQLite and must be released with sqlite3_free.
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << "SQL failed: " << (error ? error : "?") << " in " << sql.toStdString();
    sqlite3_free(error);
  }
}

QString RawDb::Scalar(const QString& sql) {
  sqlite3_stmt* stmt = nullptr;
  QString result;
  // An empty string comes back when the statement does not prepare or yields no row; a NULL column
  // gives a null text pointer, which also ends as an empty string.
  if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  // sqlite3_finalize also accepts the null statement left by a failed prepare.
  sqlite3_finalize(stmt);
  return result;
}

void DbTest::CreateDatabase(const QString& path) {
  QFile schema(QStringLiteral(QUORVEL_SCHEMA_FILE));
  // On failure ASSERT_TRUE returns from this void function, so no database is created.
  ASSERT_TRUE(schema.open(QIODevice::ReadOnly)) << QUORVEL_SCHEMA_FILE;
  // The temporary RawDb closes its handle at the end of this statement, before SetUp opens the
  // fixture's connection.
  RawDb(path).Exec(QString::fromUtf8(schema.readAll()));
}

QStringList SplitStatements(const QString& sql) {
  QStringList statements;
  QString current;
  QChar quote;
  // Example: "INSERT INTO t VALUES ('a;b'); SELECT [x;y]" gives "INSERT INTO t VALUES ('a;b')" and
  // "SELECT [x;y]". Quote and bracket characters stay in the text.
  for (const QChar c : sql) {
    if (!quote.isNull()) {
      // A doubled quote closes the string and at once reopens it, so such strings still stay
      // whole.
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('[')) {
      quote = QLatin1Char(']');
    } else if (c == QLatin1Char(';')) {
      // Empty pieces, such as the one between ";;", are dropped.
      if (!current.trimmed().isEmpty()) statements << current.trimmed();
      current.clear();
      continue;
    }
    current += c;
  }
  // The last statement needs no closing semicolon.
  if (!current.trimmed().isEmpty()) statements << current.trimmed();
  return statements;
}

void DbTest::SetUp() {
  if (Engine() == testsupport::Provider::Sqlite) {
    path_ = folder_.FilePath(QStringLiteral("loja.db"));
    // The SQLite file lives in the test's scratch folder and also serves as the shop's data
    // source.
    CreateDatabase(path_);
    shop_.dataSource = path_;
  } else {
    shop_ = testsupport::CreateShopDatabase(Engine(), folder_.Folder(),
                                            testsupport::CurrentTestDatabaseName(), false);
    path_ = shop_.dataSource;
  }
  // The connection is parented to owner_, as are the data sets from NewQuery.
  connection_ = new TADOConnection(&owner_);
  connection_->SetName(QStringLiteral("ADO"));
  connection_->SetConnectionString(shop_.JetConnectionString());
  connection_->SetBusyTimeout(200);
  connection_->Open();
}

TADOConnection* DbTest::Other() {
  if (other_ == nullptr) {
    other_ = new TADOConnection(&owner_);
    other_->SetConnectionString(shop_.JetConnectionString());
    other_->Open();
  }
  return other_;
}

void DbTest::Exec(const QString& sql) {
  // Each statement is sent on its own through the second connection.
  for (const QString& statement : SplitStatements(sql)) Other()->Execute(statement);
  shop_.SyncAutoNumbers();
}

QString DbTest::Scalar(const QString& sql) {
  TADODataSet ds;
  ds.SetConnection(Other());
  ds.SetCommandText(sql);
  ds.Open();
  // Gives a null QString when there is no row or the value is null.
  return ds.IsEmpty() || ds.Fields(0)->IsNull() ? QString() : ds.Fields(0)->AsString();
}

TADODataSet* DbTest::NewQuery(const QString& sql, const QString& name) {
  auto* ds = new TADODataSet(&owner_);
  if (!name.isEmpty()) ds->SetName(name);
  ds->SetConnection(connection_);
  // The data set is left closed so that a test can set its handlers before Open.
  ds->SetCommandText(sql);
  return ds;
}

TADODataSet* DbTest::OpenQuery(const QString& sql, const QString& name) {
  TADODataSet* ds = NewQuery(sql, name);
  ds->Open();
  return ds;
}

// Two clients, two users, three orders and three items. Order 1's two items add up to its
// vlr_total of 150.5 (100 + 50.5), and order 3 has no client, user or receiver.
void DbTest::SeedOrders() {
  Exec(QStringLiteral(
      "INSERT INTO Clientes (id, nome, telefone) VALUES (1, 'Ana', '1111'), (2, 'Bruno', '2222');"
      "INSERT INTO Users (id, login, nome, password) VALUES (1, 'adm', 'Carla', 'x'), (2, 'op', 'Davi', 'y');"
      "INSERT INTO OrdensServico (id, cliente_id, user_id, dt_entrada, vlr_total, user_recept_id, dt_saida, "
      "dt_create, dt_alt, status) VALUES "
      "(1, 1, 2, '2024-03-05 10:30:00', 150.5, 1, '2024-03-06 00:00:00', '2024-03-05 10:30:00', "
      "'2024-03-05 10:30:00', -1),"
      "(2, 2, 1, '2024-04-01 08:00:00', 1234.5678, 2, NULL, NULL, NULL, 0),"
      "(3, NULL, NULL, '2024-05-01 09:15:00', 0, NULL, NULL, NULL, NULL, -1);"
      "INSERT INTO itens_os (id, os_id, servico_id, produto_descricao, item_vlr, item_qtde, item_desconto, "
      "item_subtotal) VALUES (1, 1, 1, 'Tela', 100, 1, 0, 100), (2, 1, 1, 'Cabo', 25.25, 2, 0, 50.5), "
      "(3, 2, 1, 'Bateria', 80, 1, 0, 80);"));
}

}  // namespace dbtest
