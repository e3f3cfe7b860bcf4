/*
 * Copies a shop's SQLite file into a PostgreSQL database and manages the users table there.
 * MigrateToServer drives the copy. It opens the file read-only inside a read transaction and opens
 * one server transaction. It then prepares an empty target, runs CopyTable for each entry of
 * Tables() in order while keeping row counts and currency totals, and runs CheckCopy on each
 * before committing. Tables() is the one description shared by the emptiness checks, the copying
 * and the verification, so its order and column kinds govern all three. Each user function opens
 * its own connection and checks that the users table exists before touching it.
 */
#include "tools/PostgresAdmin.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <charconv>

#include "platform/db/sqlite/SqliteSupport.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"
#include "tools/AdminDatabase.h"
#include "tools/PgConnection.h"
#include "tools/SchemaPostgresSql.h"
#include "tools/SqliteHandle.h"
#include "tools/UserAccounts.h"

namespace admin {

namespace {

// One copied column: its name in both databases and the field kind used to read it from the file
// and to write it as server text.
struct Column {
  const char* name;
  TFieldType type;
};

struct Table {
  const char* name;
  std::vector<Column> columns;
};

// The five tables in the order they are copied, with the kinds the program reads.
const std::array<Table, 5>& Tables() {
  // Order matters: rows are inserted in this order, and CheckCopy pairs each copy result with the
  // entry at the same index.
  static const std::array<Table, 5> tables = {{
      {"Clientes", {{"id", ftAutoInc}, {"nome", ftWideString}, {"telefone", ftWideString}}},
      {"Users",
       {{"id", ftAutoInc}, {"login", ftWideString}, {"nome", ftWideString}, {"password", ftWideString}}},
      {"Servicos", {{"id", ftAutoInc}, {"descricao", ftWideString}}},
      {"OrdensServico",
       {{"id", ftAutoInc},
        {"cliente_id", ftInteger},
        {"user_id", ftInteger},
        {"dt_entrada", ftDateTime},
        {"vlr_total", ftBCD},
        {"user_recept_id", ftInteger},
        {"dt_saida", ftDateTime},
        {"dt_create", ftDateTime},
        {"dt_alt", ftDateTime},
        {"status", ftBoolean}}},
      {"itens_os",
       {{"id", ftAutoInc},
        {"os_id", ftInteger},
        {"servico_id", ftInteger},
        {"produto_descricao", ftWideString},
        {"item_vlr", ftBCD},
        {"item_qtde", ftFloat},
        {"item_desconto", ftBCD},
        {"item_subtotal", ftBCD}}},
  }};
  return tables;
}

// Table names are looked up and written on the server in lower case.
QString Lower(const char* name) {
  return QString::fromLatin1(name).toLower();
}

// Negating in unsigned arithmetic keeps the most negative value from overflowing. Example: -12345
// gives magnitude 12345, fraction "2345" and whole part "1", so "-1.2345"; 5 gives "0.0005" once
// the fraction is left-padded to four digits.
QByteArray CurrencyText(int64_t raw) {
  const bool negative = raw < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  QByteArray fraction = QByteArray::number(magnitude % Currency::Scale);
  fraction.prepend(QByteArray(4 - fraction.size(), '0'));
  return (negative ? "-" : "") + QByteArray::number(magnitude / Currency::Scale) + '.' + fraction;
}

// std::to_chars writes the shortest text that reads back as the same double and ignores the
// locale, so no comma decimal point reaches the server.
QByteArray FloatText(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return QByteArray(buffer, static_cast<qsizetype>(end - buffer));
}

// Year, month, day, time and milliseconds are zero-padded to fixed widths, in the order the server
// parses without a date style.
QByteArray DateTimeText(TDateTime value) {
  int y, mo, d, h, mi, s, ms;
  rtl::DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms).toLatin1();
}

// A value read as the program reads it, in the text form the server takes.
PgParam ServerText(const db::Value& value, TFieldType type) {
  // A null value travels as SQL NULL whatever the column kind. Booleans go as "-1" for any nonzero
  // value and "0" otherwise; ids and integers go as plain decimal integers.
  if (value.isNull) return std::nullopt;
  switch (type) {
    case ftWideString:
      return value.s.toUtf8();
    case ftBCD:
      return CurrencyText(value.i);
    case ftFloat:
      return FloatText(value.f);
    case ftDateTime:
      return DateTimeText(value.f);
    case ftBoolean:
      return QByteArray(value.i != 0 ? "-1" : "0");
    default:
      return QByteArray::number(static_cast<qlonglong>(value.i));
  }
}

// Undoes the transaction unless it was committed.
class ServerTransaction {
 public:
  // BEGIN runs in the constructor, so every statement sent through db_ while this object lives
  // belongs to the transaction.
  explicit ServerTransaction(PgConnection& db) : db_(db) { db_.Exec(QStringLiteral("BEGIN")); }
  // An exception leaving the owner's scope lands here and rolls back; if COMMIT itself throws,
  // committed_ stays false and the rollback still runs.
  ~ServerTransaction() {
    if (!committed_) db_.Rollback();
  }
  ServerTransaction(const ServerTransaction&) = delete;
  ServerTransaction& operator=(const ServerTransaction&) = delete;
  void Commit() {
    db_.Exec(QStringLiteral("COMMIT"));
    committed_ = true;
  }

 private:
  PgConnection& db_;
  bool committed_ = false;
};

// Creates the tables when none is there; refuses a database with rows or only some of them.
void PrepareEmptyTarget(PgConnection& db) {
  // to_regclass yields NULL for a table that does not exist; an empty answer is taken as missing.
  QStringList present, missing;
  for (const Table& t : Tables())
    (db.Scalar(QStringLiteral("SELECT to_regclass($1)::text"), {Lower(t.name).toUtf8()}).isEmpty() ? missing
                                                                                                   : present)
        << QString::fromLatin1(t.name);
  // No table at all: the whole schema is created and nothing more is checked.
  if (present.isEmpty()) {
    db.Exec(QString::fromUtf8(kSchemaPostgresSql));
    return;
  }
  // Some tables but not all: refused, naming the missing ones, before anything is created.
  if (!missing.isEmpty())
    throw EDatabaseError(
        QStringLiteral("O banco %1 tem só parte das tabelas (faltam: %2). Use um banco vazio.")
            .arg(db.Database(), missing.join(QStringLiteral(", "))));
  // Nobody writes while the tables are filled and checked.
  QStringList names;
  for (const Table& t : Tables()) names << Lower(t.name);
  // The lock is taken inside the caller's transaction and held until it ends, so counts seen as
  // zero here stay zero through the copy and the check.
  db.Exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(names.join(QStringLiteral(", "))));
  for (const Table& t : Tables()) {
    // count(*) comes back as text; anything other than "0" means the table has rows.
    const QString rows = db.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Lower(t.name)));
    if (rows != QStringLiteral("0"))
      throw EDatabaseError(
          QStringLiteral("O banco %1 já tem dados (tabela %2: %3 linhas). A cópia só é feita "
                         "para um banco vazio; nada foi alterado.")
              .arg(db.Database(), QString::fromLatin1(t.name), rows));
  }
}

// The highest id the file ever handed out for the table (its sequence outlives deleted rows).
qint64 HighestIdEver(SqliteHandle& source, const Table& table, qint64 highestRow) {
  // Starts from the highest id among the rows. Example: rows up to 7, with 8 and 9 inserted and
  // later deleted, leave 9 in sqlite_sequence, and the result is 9.
  qint64 highest = highestRow;
  db::sqlite::Statement exists(source.Get(),
                               QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"));
  // sqlite_sequence exists only once a table with AUTOINCREMENT has been created; without it the
  // rows alone decide.
  if (!exists.Step()) return highest;
  db::sqlite::Statement seq(source.Get(), QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"));
  // SQLITE_STATIC suits because table.name points into the static table list.
  sqlite3_bind_text(seq.Get(), 1, table.name, -1, SQLITE_STATIC);
  if (seq.Step()) highest = std::max<qint64>(highest, sqlite3_column_int64(seq.Get(), 0));
  return highest;
}

struct Copied {
  CopiedTable summary;
  std::vector<int64_t> currencyTotals;  // per currency column, in 1/10000
};

// Inserts every row of one table through a prepared statement, in id order and with explicit ids,
// so the server's identity default is bypassed and its sequence must be moved afterwards.
Copied CopyTable(SqliteHandle& source, PgConnection& target, const Table& table) {
  QStringList names, placeholders;
  for (const Column& c : table.columns) {
    names << QString::fromLatin1(c.name);
    placeholders << QStringLiteral("$%1").arg(placeholders.size() + 1);
  }
  // The statement name carries the table's name, such as "copy_Clientes", so each table gets its
  // own.
  const QByteArray insert = QByteArray("copy_") + table.name;
  target.Prepare(
      insert,
      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
          .arg(Lower(table.name), names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
      static_cast<int>(table.columns.size()));

  Copied copied;
  copied.summary.table = QString::fromLatin1(table.name);
  // One running total per currency column, in column order; CheckCopy walks the columns in the
  // same order.
  for (const Column& c : table.columns)
    if (c.type == ftBCD) copied.currencyTotals.push_back(0);
  qint64 highest = 0;
  db::sqlite::Statement read(source.Get(),
                             QStringLiteral("SELECT %1 FROM %2 ORDER BY id")
                                 .arg(names.join(QStringLiteral(", ")), QString::fromLatin1(table.name)));
  // Reused for every row; each slot is overwritten before RunPrepared.
  std::vector<PgParam> params(table.columns.size());
  while (read.Step()) {
    // Index into currencyTotals, restarting at zero for each row.
    std::size_t currency = 0;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const Column& column = table.columns[c];
      const int at = static_cast<int>(c);
      // Column 0 is id, which the error below reports as the row's code.
      const db::Value value = db::sqlite::ReadColumn(read.Get(), at, column.type);
      // A text the program cannot read as a date would be lost on the way: stop and say where.
      if (column.type == ftDateTime && value.isNull && sqlite3_column_type(read.Get(), at) != SQLITE_NULL)
        throw EConvertError(
            QStringLiteral("A tabela %1, código %2, tem em %3 um valor que não é data: '%4'. "
                           "Corrija-o no arquivo antes de copiar.")
                .arg(QString::fromLatin1(table.name))
                .arg(sqlite3_column_int64(read.Get(), 0))
                .arg(QString::fromLatin1(column.name),
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.Get(), at)))));
      if (column.type == ftBCD) {
        // A null amount adds nothing, as the server's sum skips nulls.
        if (!value.isNull) copied.currencyTotals[currency] += value.i;
        ++currency;
      }
      // The largest id seen becomes the floor for HighestIdEver.
      if (column.type == ftAutoInc) highest = std::max<qint64>(highest, value.i);
      params[c] = ServerText(value, column.type);
    }
    target.RunPrepared(insert, params);
    ++copied.summary.rows;
  }
  // The name is quoted so its mixed-case letters match the name given to Prepare.
  target.Exec(QStringLiteral("DEALLOCATE \"%1\"").arg(QString::fromLatin1(insert)));

  // Example: an empty table gives last 0, so setval(seq, 1, false) and nextId 1; last 9 gives
  // setval(seq, 9, true) and nextId 10.
  const qint64 last = HighestIdEver(source, table, highest);
  // setval(…, 1, false): the next id is 1; setval(…, n, true): it is n + 1.
  target.Query(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, 'id'), $2::bigint, $3::boolean)"),
               {Lower(table.name).toUtf8(), QByteArray::number(std::max<qint64>(last, 1)),
                QByteArray(last > 0 ? "true" : "false")});
  // nextId equals what the server will hand out next in both setval cases.
  copied.summary.nextId = last + 1;
  return copied;
}

// What the server holds now must be what was read.
void CheckCopy(PgConnection& target, const Table& table, const Copied& copied) {
  const QString name = QString::fromLatin1(table.name);
  const qint64 rows =
      target.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Lower(table.name))).toLongLong();
  // A count that differs means rows were lost or doubled; the throw leaves the server transaction
  // to roll back.
  if (rows != copied.summary.rows)
    throw EDatabaseError(QStringLiteral("A conferência falhou: a tabela %1 tem %2 linhas no servidor e %3 no "
                                        "arquivo. Nada foi gravado.")
                             .arg(name)
                             .arg(rows)
                             .arg(copied.summary.rows));
  std::size_t currency = 0;
  for (const Column& c : table.columns) {
    if (c.type != ftBCD) continue;
    // The sum is scaled to 1/10000 units and cast to bigint, so amounts 1.2345 and 2 give 32345,
    // comparable with the file's total.
    const QString total =
        target.Scalar(QStringLiteral("SELECT (coalesce(sum(%1), 0) * 10000)::bigint::text FROM %2")
                          .arg(QString::fromLatin1(c.name), Lower(table.name)));
    // currency advances only over currency columns, mirroring the order in CopyTable.
    const int64_t expected = copied.currencyTotals.at(currency++);
    if (total.toLongLong() != expected)
      throw EDatabaseError(
          QStringLiteral("A conferência falhou: a soma de %1.%2 no servidor (%3) difere da do "
                         "arquivo (%4). Nada foi gravado.")
              .arg(name, QString::fromLatin1(c.name), QString::fromLatin1(CurrencyText(total.toLongLong())),
                   QString::fromLatin1(CurrencyText(expected))));
  }
}

void CheckUsersTable(PgConnection& db) {
  // Looks up the lower-case name users; an empty answer means the table does not exist.
  if (db.Scalar(QStringLiteral("SELECT to_regclass('users')::text")).isEmpty())
    throw EDatabaseError(
        QStringLiteral("O banco %1 não tem as tabelas do programa. Crie-as com quorvel-admin "
                       "create-db ou migrate.")
            .arg(db.Database()));
}

// lower() on both sides makes the match ignore letter case, so "Ana" and "ana" count as the same
// login.
bool LoginTaken(PgConnection& db, const QString& login) {
  return db.Scalar(QStringLiteral("SELECT count(*) FROM users WHERE lower(login) = lower($1)"),
                   {login.toUtf8()}) != QStringLiteral("0");
}

}  // namespace

std::vector<CopiedTable> MigrateToServer(const QString& file, const QString& filePassword, const QString& uri,
                                         const QString& serverPassword, const Progress& progress) {
  // The password is checked before the file is opened, so a wrong one fails early.
  RequireDatabasePassword(file, filePassword);
  // Read-only: the copy never writes to the file.
  SqliteHandle source(file, SQLITE_OPEN_READONLY);
  // One snapshot of the file, even while the program writes to it.
  db::sqlite::Statement(source.Get(), QStringLiteral("BEGIN")).Run();

  PgConnection target(uri, serverPassword);
  // Everything from here to Commit runs in one server transaction: schema creation, lock, inserts,
  // sequence moves and checks all vanish together on any exception.
  ServerTransaction transaction(target);
  PrepareEmptyTarget(target);
  std::vector<Copied> copies;
  // Tables are copied in Tables() order, so Clientes, Users and Servicos are filled before the
  // tables whose columns hold their ids.
  for (const Table& table : Tables()) {
    copies.push_back(CopyTable(source, target, table));
    if (progress)
      progress(QStringLiteral("%1: %2 linhas copiadas")
                   .arg(copies.back().summary.table)
                   .arg(copies.back().summary.rows));
  }
  // Checks run only after every table is copied; copies[i] belongs to Tables()[i] because both
  // follow the same order.
  for (std::size_t i = 0; i < copies.size(); ++i) CheckCopy(target, Tables()[i], copies[i]);
  // Only now does the copied data become visible to other connections.
  transaction.Commit();

  std::vector<CopiedTable> summary;
  for (const Copied& c : copies) summary.push_back(c.summary);
  return summary;
}

void CreateServerDatabase(const QString& uri, const QString& serverPassword, bool withDemo,
                          const NewUser* firstUser, const Progress& progress) {
  // The rows are made by the same code as a new file's, then copied over.
  QTemporaryDir scratch;
  // Without the folder there is nowhere to build the file.
  if (!scratch.isValid())
    throw EInOutError(QStringLiteral("Não foi possível criar uma pasta temporária"), ENOENT);
  const QString file = scratch.filePath(QStringLiteral("novo.db"));
  // The new file gets an empty password, and the same empty password opens it for the copy.
  CreateDatabase(file, QString(), withDemo, false, firstUser);
  // The temporary folder and its file are removed when scratch goes out of scope, after the copy;
  // the per-table summary is not needed here.
  MigrateToServer(file, QString(), uri, serverPassword, progress);
}

void AddServerUser(const QString& uri, const QString& serverPassword, const NewUser& user) {
  // Input is checked before any connection is made.
  CheckNewUser(user);
  PgConnection db(uri, serverPassword);
  // The lock and the insert share this transaction, so the lock lasts until Commit.
  ServerTransaction transaction(db);
  CheckUsersTable(db);
  // Two administrators adding the same login at once: the second waits, then sees it.
  db.Exec(QStringLiteral("LOCK TABLE users IN SHARE ROW EXCLUSIVE MODE"));
  // Example: with "Ana" stored, adding "ana" is refused here.
  if (LoginTaken(db, user.login))
    throw EDatabaseError(QStringLiteral("Já existe um usuário com o login %1.").arg(user.login));
  // Without a name the login stands for it, as on a file.
  db.Query(
      QStringLiteral("INSERT INTO users (login, nome, password) VALUES ($1, $2, $3)"),
      {user.login.toUtf8(), (user.nome.isEmpty() ? user.login : user.nome).toUtf8(), user.password.toUtf8()});
  transaction.Commit();
}

bool ServerUserExists(const QString& uri, const QString& serverPassword, const QString& login) {
  PgConnection db(uri, serverPassword);
  CheckUsersTable(db);
  // Case-insensitive, like the check AddServerUser makes.
  return LoginTaken(db, login);
}

QList<UserRow> ListServerUsers(const QString& uri, const QString& serverPassword) {
  PgConnection db(uri, serverPassword);
  CheckUsersTable(db);
  const auto rows = db.Query(QStringLiteral("SELECT id, login, nome FROM users ORDER BY id"));
  QList<UserRow> users;
  // A null column becomes an empty text, and a null id becomes 0.
  for (const auto& row : rows)
    users.append({row.at(0).value_or(QString()).toLongLong(), row.at(1).value_or(QString()),
                  row.at(2).value_or(QString())});
  // In the order the file lists them (its NOCASE: A-Z folded, then the bytes), which the
  // server's collation would not give for digits, signs and accents.
  const auto key = [](const QString& login) {
    // Only ASCII A-Z are folded; the bytes of other characters compare as they are. Example:
    // "Bob", "alice" and "9x" give keys "bob", "alice" and "9x", and come out as "9x", "alice",
    // "Bob".
    QByteArray bytes = login.toUtf8();
    for (char& c : bytes)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return bytes;
  };
  // stable_sort keeps the query's id order among logins with equal keys, such as "Ana" and "ana".
  std::stable_sort(users.begin(), users.end(),
                   [&key](const UserRow& a, const UserRow& b) { return key(a.login) < key(b.login); });
  return users;
}

bool ServerLoginExists(const QString& uri, const QString& serverPassword, const QString& login) {
  PgConnection db(uri, serverPassword);
  CheckUsersTable(db);
  // Matches the stored login exactly as given, without lower().
  return db.Scalar(QStringLiteral("SELECT count(*) FROM users WHERE login = $1"), {login.toUtf8()}) !=
         QStringLiteral("0");
}

void ChangeServerUserPassword(const QString& uri, const QString& serverPassword, const QString& login,
                              const QString& newPassword) {
  CheckUserPassword(newPassword);
  PgConnection db(uri, serverPassword);
  CheckUsersTable(db);
  // RETURNING id yields one row per updated user, so an empty result means no login matched and
  // nothing changed.
  const auto changed =
      db.Query(QStringLiteral("UPDATE users SET password = $1 WHERE login = $2 RETURNING id"),
               {newPassword.toUtf8(), login.toUtf8()});
  if (changed.empty()) throw EDatabaseError(QStringLiteral("Usuário não encontrado: %1").arg(login));
}

void RequireServerLogin(const QString& uri, const QString& serverPassword) {
  // Opening the connection is the whole check.
  PgConnection db(uri, serverPassword);
}

void RequireServerDatabase(const QString& uri, const QString& serverPassword) {
  PgConnection db(uri, serverPassword);
  // Once the login succeeds, the users table must also exist.
  CheckUsersTable(db);
}

}  // namespace admin
