#pragma once

// What the connection and data sets of this layer need of a database engine. Each engine
// (the SQLite file, a PostgreSQL server) implements it in a folder of its own; nothing
// outside that folder includes the engine's C headers.

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/db/DataTypes.h"
#include "platform/db/RowStore.h"

namespace db {

// A result column as far as the engine can tell.
struct ResultColumn {
  QString name;                 // the engine's own name of the column
  QString table;                // the table it is read from; "" for an expression
  QString origin;               // that table's column
  TFieldType type = ftUnknown;  // from the column's declared type; ftUnknown for expressions
  int size = 0;                 // text size, when declared
  bool key = false;             // part of the table's primary key
  bool autoIncrement = false;   // the key is numbered by the engine
};

// One prepared statement of the engine's own dialect (see Engine::Translate), with "?"
// markers numbered from 1. Failures raise EDatabaseError with a Portuguese message.
class Command {
 public:
  virtual ~Command() = default;

  virtual void Bind(int index, const Value& value, TFieldType type) = 0;
  // True while there is a row.
  virtual bool Step() = 0;
  // Ready to run again; bound values are kept.
  virtual void Reset() = 0;
  // Steps to the end and resets.
  void Run() {
    while (Step()) {
    }
    Reset();
  }

  virtual int ColumnCount() = 0;
  virtual ResultColumn Column(int column) = 0;
  // The kind of the current row's value in a column (ftUnknown for NULL), for the
  // columns of expressions, whose kind comes from their values.
  virtual TFieldType ValueKind(int column) const = 0;
  virtual Value Read(int column, TFieldType type) const = 0;
  // Puts the current row's value of a column into the snapshot in the column's form;
  // the hot path of opening a data set.
  virtual void Load(int column, TFieldType type, RowStore& store, int row) const = 0;
  // The same for the first count columns of the current row (types: one per column);
  // an engine may do it without a call per cell.
  virtual void LoadRow(const TFieldType* types, int count, RowStore& store, int row) const {
    for (int c = 0; c < count; ++c) Load(c, types[c], store, row);
  }
};

// One open session with a database.
class Engine {
 public:
  virtual ~Engine() = default;

  // The system's SQL (Jet's dialect) in the engine's own.
  virtual QString Translate(const QString& jetSql) const = 0;
  virtual QString QuoteName(const QString& name) const = 0;
  // Whether result columns name their tables folded to lower case (the server's unquoted
  // names), so that the names as the command writes them read better.
  virtual bool FoldsTableNames() const { return false; }
  // A statement already in the engine's dialect.
  virtual std::unique_ptr<Command> Prepare(const QString& sql) = 0;
  // Runs a statement of the engine's dialect; gives the rows changed.
  virtual int Execute(const QString& sql) = 0;
  // The number of columns of a table's primary key.
  virtual int KeyColumnCount(const QString& table) = 0;
  // The key the last INSERT of this session was given by the engine.
  virtual int64_t LastInsertKey() = 0;
  // True when "INSERT ... RETURNING columns" gives the row as stored, so that an insert
  // needs no key query and no read-back of its own.
  virtual bool InsertReturnsRow() const { return false; }
  // Appended to the SELECT that reads a row back inside a write, so that nobody else
  // may change it until the write ends ("" where the write transaction excludes others).
  virtual QString LockRowClause() const = 0;
  // Appended to the SELECT that finds a detail row's master inside the write, so that
  // nobody may delete the master until the detail is saved (by default the row lock).
  virtual QString LockMasterClause() const { return LockRowClause(); }

  // How long a statement waits for a lock held elsewhere before it fails with the
  // "bloqueado" error; the connection may change it while open.
  virtual void SetBusyTimeout(int milliseconds) = 0;

  // Writes: one transaction, waiting for the engine's write turn until deadline; a wait
  // that runs out raises the "bloqueado" error, and a session opened read-only (cmRead)
  // the read-only one. Inside a transaction it nests (savepoint). Commit and rollback end
  // the innermost write; a commit that fails leaves it open for the rollback, and the
  // rollback never raises (it runs while an error is on its way out).
  virtual bool InTransaction() const = 0;
  virtual void BeginWrite(std::chrono::steady_clock::time_point deadline) = 0;
  virtual void CommitWrite() = 0;
  virtual void RollbackWrite() = 0;
  // Runs the write's last statement (its first Step) and commits the write, in one round
  // trip where the engine can; gives Step's answer, and the row stays readable until the
  // command's Reset. On failure the write is left open for the rollback, as by CommitWrite.
  virtual bool StepAndCommit(Command& last) {
    const bool row = last.Step();
    CommitWrite();
    return row;
  }

  // The database the session is open on, for messages and logs (a file or a URI
  // without its password).
  virtual QString Description() const = 0;
};

}  // namespace db
