/*
 * Opens one SQL command through the connection's engine, keeps every result row in the row store,
 * and names and types each column from the select list, the engine and the values read. It then
 * decides whether the result maps onto a single table with a one-part whole-number key. If it
 * does, it records that table, the key column and each result column's table column in
 * updateTable_, keyColumn_ and tableColumns_; if not, it records a read-only reason. Inserts,
 * updates and deletes use a Writer of prepared statements that is built on the first write and
 * dropped on close. Each write opens a WriteTransaction, checks that the row is unchanged and that
 * its master row exists, runs the statement and reads the stored row back before committing.
 */
#include "platform/db/ADODataSet.h"

#include <QRegularExpression>
#include <map>

#include "platform/db/DataSource.h"
#include "platform/db/Engine.h"
#include "platform/db/JetDialect.h"
#include "platform/db/WriteTransaction.h"
#include "platform/rtl/Exceptions.h"

using db::Value;
using Statement = std::unique_ptr<db::Command>;

namespace {

// A table's name as the command writes it; an engine may give it folded to lower case.
QString AsWritten(const QString& table, const QString& jetSql) {
  // An empty table name, as an expression column has, is returned at once without building a
  // pattern.
  if (table.isEmpty()) return table;
  // The lookarounds accept the name only as a whole word that does not follow a dot or word
  // character, so table "cli" is not found inside "clientes" or in "x.cli". Matching ignores case,
  // so engine name "clientes" against "FROM Clientes c" gives back "Clientes".
  const QRegularExpression word(
      QStringLiteral("(?<![\\w.])") + QRegularExpression::escape(table) + QStringLiteral("(?![\\w])"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch match = word.match(jetSql);
  // The first match wins; with no match, the engine's spelling is kept.
  return match.hasMatch() ? match.captured() : table;
}

}  // namespace

// Appended after the reason when an insert, an update or the master check refuses a write.
const QString kNothingWritten = QStringLiteral("Nada foi gravado; os valores digitados continuam na tela.");

// The statements Post and Delete use, each prepared once: per set of columns for INSERT
// and UPDATE, once for the others. A write and its reading back are one transaction, so a
// refused Post never stored the row and its retry cannot store it twice.
struct TADODataSet::Writer {
  // Prepared in Writing() with the engine's row-lock clause, and read back through ReadStored in
  // StoredColumns order.
  Statement row;  // every column of the table the data set reads, by key
  // Keyed by the exact list of bound column indexes, so a Post setting {1, 2} and one setting {2}
  // each get their own statement.
  std::map<std::vector<int>, Statement> inserts;
  std::map<std::vector<int>, Statement> updates;
  Statement remove;

  // The check that a detail row's master row exists, for the link it was prepared for.
  struct MasterCheck {
    // The master's identity, its table, MasterFields and IndexFieldNames are compared on every
    // call; any difference rebuilds the check.
    const TADODataSet* master = nullptr;
    QString masterTable, masterFields, indexFields;
    std::vector<int> detailColumns;  // bound in this order
    QString masterName;              // "OrdensServico" for the message
    // Stays null when the link cannot be resolved; detailColumns is then empty and the check is
    // skipped.
    Statement exists;
  } masterCheck;
};

TADODataSet::TADODataSet(TComponent* owner) : TDataSet(owner) {}

// Prepared statements are released first, then the connection stops listing this data set.
TADODataSet::~TADODataSet() {
  writer_.reset();
  if (connection_ != nullptr) connection_->Detach(this);
  connection_ = nullptr;
}

void TADODataSet::SetConnection(TADOConnection* connection) {
  // Setting the same connection again does nothing, so Detach and Attach are not called in pairs
  // for no change.
  if (connection == connection_) return;
  // Columns, the update table and the prepared statements were all built on the current
  // connection's engine, so a change is refused until Close.
  if (Active())
    DatabaseError(
        QStringLiteral("Não é possível trocar a conexão do conjunto de dados '%1' aberto.").arg(Name()));
  if (connection_ != nullptr) connection_->Detach(this);
  connection_ = connection;
  if (connection_ != nullptr) connection_->Attach(this);
}

// Called by the connection, which is a friend. Close runs InternalClose while connection_ is still
// set; the pointer is then cleared without calling Detach.
void TADODataSet::ConnectionDestroyed() {
  Close();
  connection_ = nullptr;
}

QString TADODataSet::ReadOnlyReason() const {
  return readOnlyReason_;
}

void TADODataSet::InternalOpen(db::RowStore& store, std::vector<db::ColumnDef>& columns) {
  if (connection_ == nullptr)
    DatabaseError(QStringLiteral("O conjunto de dados '%1' não tem conexão definida.").arg(Name()));
  if (commandText_.trimmed().isEmpty())
    DatabaseError(QStringLiteral("O conjunto de dados '%1' não tem comando SQL definido.").arg(Name()));
  // Opening the connection here is what makes engine_ valid on the next line.
  connection_->Open();
  db::Engine& engine = *connection_->engine_;
  // The engine runs the translated text, but the select list is parsed from the original Jet text
  // and the source from the translated one.
  const QString sql = engine.Translate(commandText_);
  const Statement stmt = engine.Prepare(sql);
  const int count = stmt->ColumnCount();
  if (count == 0)
    DatabaseError(QStringLiteral("O comando do conjunto de dados '%1' não devolve linhas.").arg(Name()));

  // The names as written: the server's dialect folds quoted names to lower case.
  const std::vector<db::jet::SelectItem> items = db::jet::ParseSelectList(commandText_);
  // Aliases and qualifiers from the select list are used only when item count equals column count
  // and no item is a star. "SELECT c.*, u.nome" has two items but more columns, so every name then
  // comes from the engine.
  bool oneToOne = static_cast<int>(items.size()) == count;
  for (const auto& item : items) oneToOne = oneToOne && !item.star;
  const db::jet::SourceInfo source = db::jet::ParseSource(sql);
  const auto asWritten = [&](const QString& table) {
    return engine.FoldsTableNames() ? AsWritten(table, commandText_) : table;
  };

  columns.assign(static_cast<size_t>(count), db::ColumnDef());
  std::vector<QString> originTables(static_cast<size_t>(count));
  std::vector<QString> originColumns(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c) {
    db::ColumnDef& def = columns[static_cast<size_t>(c)];
    const db::ResultColumn column = stmt->Column(c);
    originTables[static_cast<size_t>(c)] = column.table;
    originColumns[static_cast<size_t>(c)] = column.origin;
    const QString alias = oneToOne ? items[static_cast<size_t>(c)].alias : QString();
    // Precedence is alias, then table column, then the engine's name: "SELECT nome AS cliente"
    // gives "cliente", and "SELECT nome" gives "nome".
    def.name = !alias.isEmpty() ? alias : (!column.origin.isEmpty() ? column.origin : column.name);
    def.type = column.type;
    def.size = column.size;
    // An untyped column is later typed from its values, even when the engine reported a type.
    def.typed = def.type != ftUnknown;
    def.key = column.key;
    // Only a key that auto-increments becomes ftAutoInc; later that makes it an acceptable
    // whole-number key.
    if (column.key && column.autoIncrement) def.type = ftAutoInc;
  }
  // Jet qualifies a name that occurs twice with the alias written in the select list.
  for (int c = 0; c < count; ++c) {
    // Every column of a duplicated name, from this one on, is qualified in one pass. Renaming it
    // here keeps later iterations from counting it again: "c.nome, u.nome" become "c.nome" and
    // "u.nome".
    QString& name = columns[static_cast<size_t>(c)].name;
    int seen = 0;
    for (const auto& other : columns) seen += other.name.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    if (seen < 2) continue;
    const QString original = name;
    for (int d = c; d < count; ++d) {
      db::ColumnDef& other = columns[static_cast<size_t>(d)];
      if (other.name.compare(original, Qt::CaseInsensitive) != 0) continue;
      QString qualifier = oneToOne ? items[static_cast<size_t>(d)].qualifier : QString();
      // With no qualifier in the select list, the origin table name as the command wrote it is
      // used.
      if (qualifier.isEmpty()) qualifier = asWritten(originTables[static_cast<size_t>(d)]);
      // An expression has neither qualifier nor table, so it keeps its bare name for the numbering
      // pass below.
      if (!qualifier.isEmpty()) other.name = qualifier + QLatin1Char('.') + other.name;
    }
  }
  // Each later duplicate gets its own index as a suffix: two expressions named "total" at
  // positions 3 and 5 become "total" and "total_5".
  for (int c = 0; c < count; ++c) {  // still equal (no qualifier at hand): number them
    for (int d = c + 1; d < count; ++d)
      if (columns[static_cast<size_t>(d)].name.compare(columns[static_cast<size_t>(c)].name,
                                                       Qt::CaseInsensitive) == 0)
        columns[static_cast<size_t>(d)].name += QLatin1Char('_') + QString::number(d);
  }

  // Which table Post writes to, if any.
  updateTable_.clear();
  readOnlyReason_.clear();
  keyColumn_ = -1;
  tableColumns_.assign(static_cast<size_t>(count), QString());
  // A join or a GROUP BY makes the whole set read-only before any column is examined.
  if (!source.singleTable || source.grouped) {
    readOnlyReason_ = QStringLiteral(
        "Não é possível alterar um conjunto de dados somente leitura: o comando junta tabelas ou agrupa "
        "linhas.");
  } else {
    for (int c = 0; c < count; ++c) {
      const QString& table = originTables[static_cast<size_t>(c)];
      if (table.isEmpty()) continue;  // an expression: read-only column
      // The first column that has a table fixes updateTable_. Columns from any other table stay
      // read-only, and the comparison below ignores case so that folding does not matter.
      if (updateTable_.isEmpty()) updateTable_ = asWritten(table);
      if (table.compare(updateTable_, Qt::CaseInsensitive) != 0) continue;
      columns[static_cast<size_t>(c)].updatable = true;
      tableColumns_[static_cast<size_t>(c)] = originColumns[static_cast<size_t>(c)];
      // Only the first key column of the table is used; KeyColumnCount below decides whether the
      // key has just one part.
      if (columns[static_cast<size_t>(c)].key && keyColumn_ < 0) keyColumn_ = c;
    }
    // Writes use "WHERE key = ?" on one column, and a new row's key is taken as an integer, so a
    // composite key, a non-integer key or no key makes the set read-only.
    const int keyParts = updateTable_.isEmpty() ? 0 : engine.KeyColumnCount(updateTable_);
    const bool wholeNumberKey =
        keyColumn_ >= 0 && (columns[static_cast<size_t>(keyColumn_)].type == ftAutoInc ||
                            columns[static_cast<size_t>(keyColumn_)].type == ftInteger);
    // On any refusal, every updatable flag is cleared along with the table and key, so no column
    // is left half writable. The message names the table when one was found.
    if (updateTable_.isEmpty() || !wholeNumberKey || keyParts != 1) {
      readOnlyReason_ =
          QStringLiteral(
              "Não é possível alterar um conjunto de dados somente leitura: o comando não traz a chave "
              "primária da tabela%1.")
              .arg(updateTable_.isEmpty() ? QString() : QLatin1Char(' ') + updateTable_);
      for (auto& def : columns) def.updatable = false;
      updateTable_.clear();
      keyColumn_ = -1;
    }
  }

  // Storage follows the declared type; expression columns are retyped while the rows load.
  std::vector<db::Storage> storages;
  for (const auto& def : columns) storages.push_back(db::StorageOf(def.type));
  store.Reset(storages);
  std::vector<TFieldType> types;
  std::vector<int> expressions;  // columns whose kind comes from their values
  for (int c = 0; c < count; ++c) {
    types.push_back(columns[static_cast<size_t>(c)].type);
    // These columns take their kind from the first non-null value, and the kind may widen on later
    // rows.
    if (types.back() == ftUnknown || !columns[static_cast<size_t>(c)].typed) expressions.push_back(c);
  }
  while (stmt->Step()) {
    const int row = store.AppendRow();
    for (int c : expressions) {
      // An expression: its kind comes from its values; widen it when they disagree.
      TFieldType& type = types[static_cast<size_t>(c)];
      const TFieldType seen = stmt->ValueKind(c);
      if (seen != ftUnknown) {
        // The first kind seen only changes the storage, so the values already stored (all null)
        // pass through unchanged.
        if (type == ftUnknown) {
          type = seen;
          store.Retype(c, db::StorageOf(type), [](const Value& v) { return v; });
        } else if (type != seen && type != ftWideString) {
          const TFieldType wider = (type == ftInteger && seen == ftFloat) ? ftFloat : ftWideString;
          const TFieldType from = type;
          store.Retype(c, db::StorageOf(wider),
                       [from, wider](const Value& v) { return db::ConvertValue(v, from, wider); });
          type = wider;
        }
      }
    }
    // The row is loaded after retyping, so its own value already goes into the widened storage.
    stmt->LoadRow(types.data(), count, store, row);
  }
  store.Shrink();
  for (int c = 0; c < count; ++c) {
    db::ColumnDef& def = columns[static_cast<size_t>(c)];
    // A column that never held a non-null value, including one from an empty result, ends as wide
    // string.
    def.type = types[static_cast<size_t>(c)] == ftUnknown ? ftWideString : types[static_cast<size_t>(c)];
    if (def.type == ftUnknown) def.type = ftWideString;
  }
}

void TADODataSet::InternalClose() {
  // Dropping the Writer forces statements to be prepared again for the table and columns of the
  // next Open.
  writer_.reset();
  updateTable_.clear();
  keyColumn_ = -1;
  tableColumns_.clear();
}

QString TADODataSet::QuoteName(const QString& name) const {
  return connection_->engine_->QuoteName(name);
}

// Requires keyColumn_ >= 0, which only a writable set has. The INSERT and UPDATE statements are
// added to this Writer later, one per column list.
TADODataSet::Writer& TADODataSet::Writing() {
  if (!writer_) {
    writer_ = std::make_unique<Writer>();
    const QString key = QuoteName(tableColumns_[static_cast<size_t>(keyColumn_)]);
    // Read back inside the write, the row stays as written until the write ends.
    const QString lock = connection_->engine_->LockRowClause();
    writer_->row = connection_->engine_->Prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(StoredColumns(), QuoteName(updateTable_), key) +
        (lock.isEmpty() ? QString() : QLatin1Char(' ') + lock));
    writer_->remove = connection_->engine_->Prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QuoteName(updateTable_), key));
  }
  return *writer_;
}

// Table columns in result order, skipping expressions; ReadStored depends on this exact order.
QString TADODataSet::StoredColumns() const {
  QStringList names;
  for (const QString& column : tableColumns_)
    if (!column.isEmpty()) names << QuoteName(column);
  return names.join(QStringLiteral(", "));
}

// index counts only table columns, so with tableColumns_ {"id", "", "nome"} result 0 goes to
// column 0 and result 1 to column 2. Expression columns in row keep the values they had.
void TADODataSet::ReadStored(const db::Command& command, std::vector<Value>& row) const {
  int index = 0;
  for (size_t c = 0; c < tableColumns_.size(); ++c) {
    if (tableColumns_[c].isEmpty()) continue;
    row[c] = command.Read(index++, Columns()[c].type);
  }
}

bool TADODataSet::ReadRow(const Value& key, std::vector<Value>& row) {
  // Binds the key with the key column's type, steps once, and resets so the statement can be bound
  // again on the next call.
  Statement& stmt = Writing().row;
  stmt->Bind(1, key, Columns()[static_cast<size_t>(keyColumn_)].type);
  const bool found = stmt->Step();
  if (found) ReadStored(*stmt, row);
  stmt->Reset();
  return found;
}

void TADODataSet::CheckUnchanged(const std::vector<Value>& oldRow, const std::vector<int>& columns,
                                 const QString& refusal) {
  // The copy starts from oldRow, so a missing row and entries for columns not read still hold the
  // old values.
  std::vector<Value> current = oldRow;
  if (!ReadRow(oldRow[static_cast<size_t>(keyColumn_)], current))
    DatabaseError(QStringLiteral("O registro foi excluído por outro usuário ou programa. ") + refusal);
  // Only the listed columns are compared, using each column's storage. A change another user made
  // to any other column neither blocks the write nor is overwritten, since UPDATE sets just these
  // columns.
  for (int c : columns) {
    if (current[static_cast<size_t>(c)].SameAs(oldRow[static_cast<size_t>(c)],
                                               db::StorageOf(Columns()[static_cast<size_t>(c)].type)))
      continue;
    DatabaseError(QStringLiteral("O registro foi alterado por outro usuário ou programa depois de lido. ") +
                  refusal +
                  QStringLiteral(" Cancele a edição, atualize o registro e aplique as alterações de novo."));
  }
}

void TADODataSet::CheckMasterExists(const std::vector<Value>& row) {
  TDataSource* source = DataSource();
  auto* master = source != nullptr ? dynamic_cast<TADODataSet*>(source->DataSet()) : nullptr;
  // Only a master in the same file can be looked up in the same transaction.
  if (master == nullptr || master->connection_ != connection_ || master->updateTable_.isEmpty()) return;
  Writer::MasterCheck& check = Writing().masterCheck;
  // The prepared check is cached, and a link that could not be resolved is cached too: its empty
  // detailColumns makes later calls return below without rebuilding.
  if (check.master != master || check.masterTable != master->updateTable_ ||
      check.masterFields != MasterFields() || check.indexFields != IndexFieldNames()) {
    check = {};
    check.master = master;
    check.masterTable = master->updateTable_;
    check.masterFields = MasterFields();
    check.indexFields = IndexFieldNames();
    const QStringList masterNames = MasterFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList indexNames = IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    auto columnOf = [](const TADODataSet& ds, const QString& name) {
      for (size_t c = 0; c < ds.Columns().size(); ++c)
        if (ds.Columns()[c].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
          return static_cast<int>(c);
      return -1;
    };
    QStringList conditions;
    // Names are paired by position; when the two lists differ in length the loop never runs, and
    // no check is made.
    for (qsizetype i = 0; i < masterNames.size() && masterNames.size() == indexNames.size(); ++i) {
      const int detail = columnOf(*this, indexNames[i]);
      const int masterColumn = columnOf(*master, masterNames[i]);
      // One unresolvable pair, or a master column that is an expression, drops the whole check, so
      // a link is never checked only in part.
      if (detail < 0 || masterColumn < 0 ||
          master->tableColumns_[static_cast<size_t>(masterColumn)].isEmpty()) {
        conditions.clear();
        break;
      }
      conditions << QuoteName(master->tableColumns_[static_cast<size_t>(masterColumn)]) +
                        QStringLiteral(" = ?");
      check.detailColumns.push_back(detail);
    }
    if (conditions.isEmpty()) {
      check.detailColumns.clear();
      return;
    }
    check.masterName = master->updateTable_;
    // The master row is read with the engine's lock clause inside the same write transaction.
    const QString lock = connection_->engine_->LockMasterClause();
    check.exists = connection_->engine_->Prepare(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2")
            .arg(QuoteName(master->updateTable_), conditions.join(QStringLiteral(" AND "))) +
        (lock.isEmpty() ? QString() : QLatin1Char(' ') + lock));
  }
  if (check.detailColumns.empty()) return;
  QStringList values;
  int index = 1;
  for (int c : check.detailColumns) {
    const Value& value = row[static_cast<size_t>(c)];
    // A null in any linked column means no master row at all, so the row is accepted; Reset clears
    // any parameters bound earlier in this loop.
    if (value.isNull) {  // linked to no master row
      check.exists->Reset();
      return;
    }
    check.exists->Bind(index++, value, Columns()[static_cast<size_t>(c)].type);
    // Gathered for the message; a link value of 42 with no text gives "(<master table> 42)".
    values << (value.s.isEmpty() ? QString::number(value.i) : value.s);
  }
  const bool found = check.exists->Step();
  check.exists->Reset();
  if (!found)
    DatabaseError(
        QStringLiteral("O registro principal (%1 %2) não existe mais: foi excluído por outro usuário ou "
                       "programa. ")
            .arg(check.masterName, values.join(QStringLiteral(", "))) +
        kNothingWritten);
}

void TADODataSet::InternalInsert(std::vector<Value>& row, const std::vector<int>& columns) {
  Writer& writer = Writing();
  // Where the insert itself gives the row as stored, that saves two round trips to a server.
  const bool returning = connection_->engine_->InsertReturnsRow();
  auto it = writer.inserts.find(columns);
  if (it == writer.inserts.end()) {
    QStringList names, marks;
    for (int c : columns) {
      names << QuoteName(tableColumns_[static_cast<size_t>(c)]);
      marks << QStringLiteral("?");
    }
    // When no column was set during the edit, DEFAULT VALUES lets the table fill every column.
    QString sql = columns.empty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(updateTable_))
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(QuoteName(updateTable_), names.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    // RETURNING lists the columns in StoredColumns order, which ReadStored expects.
    if (returning) sql += QStringLiteral(" RETURNING ") + StoredColumns();
    it = writer.inserts.emplace(columns, connection_->engine_->Prepare(sql)).first;
  }
  Statement& stmt = it->second;
  // The statement is prepared before the transaction opens; the master check raises before
  // anything is bound or run.
  db::WriteTransaction transaction(*connection_);
  CheckMasterExists(row);
  int index = 1;
  for (int c : columns)
    stmt->Bind(index++, row[static_cast<size_t>(c)], Columns()[static_cast<size_t>(c)].type);
  if (returning) {
    // On a server the insert and its commit then go in one round trip. Reading the
    // returned row raises nothing, so a stored row is never reported as failed.
    std::vector<Value> stored = row;
    // Only a returned row replaces the table columns; otherwise the bound values stay as the
    // result.
    if (transaction.StepAndCommit(*stmt)) ReadStored(*stmt, stored);
    stmt->Reset();
    row = std::move(stored);
    return;
  }
  stmt->Run();
  const db::ColumnDef& key = Columns()[static_cast<size_t>(keyColumn_)];
  // An auto-number, or a key left null, takes the engine's last inserted key; a key the user
  // typed, say 7, is used as is.
  const int64_t id = key.type == ftAutoInc || row[static_cast<size_t>(keyColumn_)].isNull
                         ? connection_->engine_->LastInsertKey()
                         : row[static_cast<size_t>(keyColumn_)].i;
  std::vector<Value> stored = row;
  stored[static_cast<size_t>(keyColumn_)] = Value::Int(id);
  // The found flag is not checked; the read-back row, new auto-number included, replaces the
  // edited one.
  ReadRow(stored[static_cast<size_t>(keyColumn_)], stored);
  transaction.Commit();
  row = std::move(stored);
}

void TADODataSet::InternalUpdate(const std::vector<Value>& oldRow, std::vector<Value>& row,
                                 const std::vector<int>& columns) {
  Writer& writer = Writing();
  auto it = writer.updates.find(columns);
  if (it == writer.updates.end()) {
    QStringList sets;
    // SET lists only the columns changed in the edit. With columns {2, 4} they bind as parameters
    // 1 and 2, and the old key binds as 3.
    for (int c : columns) sets << QuoteName(tableColumns_[static_cast<size_t>(c)]) + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(QuoteName(updateTable_), sets.join(QStringLiteral(", ")),
                                 QuoteName(tableColumns_[static_cast<size_t>(keyColumn_)]));
    it = writer.updates.emplace(columns, connection_->engine_->Prepare(sql)).first;
  }
  Statement& stmt = it->second;
  db::WriteTransaction transaction(*connection_);
  // Found by its key and the values read of the columns this save changes: a row another
  // user deleted, or changed in one of them, is refused instead of overwritten.
  CheckUnchanged(oldRow, columns, kNothingWritten);
  // The master check uses the new values, so moving a row to a master that has been deleted is
  // refused.
  CheckMasterExists(row);
  int index = 1;
  for (int c : columns)
    stmt->Bind(index++, row[static_cast<size_t>(c)], Columns()[static_cast<size_t>(c)].type);
  const Value& key = oldRow[static_cast<size_t>(keyColumn_)];
  stmt->Bind(index, key, Columns()[static_cast<size_t>(keyColumn_)].type);
  stmt->Run();
  const Value& newKey = row[static_cast<size_t>(keyColumn_)];
  std::vector<Value> stored = row;
  // A key the edit changed is used to read back the row; a null new key falls back to the old one.
  ReadRow(newKey.isNull ? key : newKey, stored);
  transaction.Commit();
  row = std::move(stored);
}

bool TADODataSet::InternalDelete(const std::vector<Value>& row) {
  Writer& writer = Writing();
  db::WriteTransaction transaction(*connection_);
  std::vector<Value> current = row;
  // A row already gone counts as deleted without error. This read only decides that case;
  // CheckUnchanged reads the row again.
  if (!ReadRow(row[static_cast<size_t>(keyColumn_)], current)) return false;
  // What another user changed since the row was read is not deleted unseen.
  std::vector<int> columns;
  // A delete compares every table column, not only the edited ones.
  for (size_t c = 0; c < tableColumns_.size(); ++c)
    if (!tableColumns_[c].isEmpty()) columns.push_back(static_cast<int>(c));
  CheckUnchanged(row, columns, QStringLiteral("Nada foi excluído."));
  writer.remove->Bind(1, row[static_cast<size_t>(keyColumn_)],
                      Columns()[static_cast<size_t>(keyColumn_)].type);
  writer.remove->Run();
  transaction.Commit();
  return true;
}
