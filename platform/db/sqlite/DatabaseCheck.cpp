#include "platform/db/sqlite/DatabaseCheck.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <vector>

#include "platform/db/sqlite/SqliteHandle.h"
#include "platform/db/sqlite/SqliteSupport.h"
#include "platform/rtl/Exceptions.h"

namespace db {

namespace {

[[noreturn]] void Damaged(const QString& path, const QString& detail) {
  throw EDatabaseError(
      QStringLiteral("O arquivo do banco de dados está danificado (%1): %2").arg(detail, path));
}

// Reads a big-endian unsigned value of one to four bytes: bytes 0x10 0x00 give 4096.
uint32_t BigEndian(const unsigned char* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

// Reads through SQLite's own file handle: a second descriptor of ours on the file would
// drop SQLite's locks when closed.
class PageReader {
 public:
  // If the file control leaves the pointer null, the reader is unusable and CheckPages skips the
  // page checks.
  explicit PageReader(sqlite3* db) { sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file_); }
  bool Usable() const { return file_ != nullptr && file_->pMethods != nullptr; }
  // Read and Size may only be called when Usable is true.
  bool Read(void* buffer, int bytes, sqlite3_int64 offset) const {
    return file_->pMethods->xRead(file_, buffer, bytes, offset) == SQLITE_OK;
  }
  sqlite3_int64 Size() const {
    sqlite3_int64 size = 0;
    return file_->pMethods->xFileSize(file_, &size) == SQLITE_OK ? size : -1;
  }

 private:
  sqlite3_file* file_ = nullptr;
};

// The header's page size and page count, and the first page of every b-tree.
void CheckPages(sqlite3* db, const QString& path) {
  PageReader reader(db);
  if (!reader.Usable()) return;
  unsigned char header[100];
  if (!reader.Read(header, sizeof header, 0)) Damaged(path, QStringLiteral("cabeçalho ilegível"));
  uint32_t pageSize = BigEndian(header + 16, 2);
  // A stored 1 stands for 65536, which does not fit in two bytes.
  if (pageSize == 1) pageSize = 65536;
  // The size must be a power of two of at least 512; p & (p - 1) is zero only for powers of two.
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
    Damaged(path, QStringLiteral("tamanho de página inválido"));
  const sqlite3_int64 fileSize = reader.Size();
  // The page count in the header is valid when its change counter matches.
  const uint32_t declaredPages = BigEndian(header + 28, 4);
  // The declared count is compared with the file size only when the two counters agree, and a
  // declared count of 0 skips the test.
  if (BigEndian(header + 24, 4) == BigEndian(header + 92, 4) && declaredPages > 0 &&
      fileSize < static_cast<sqlite3_int64>(declaredPages) * pageSize)
    Damaged(path, QStringLiteral("arquivo mais curto que as páginas declaradas"));
  // Counts only whole pages present in the file; a partial last page is not counted.
  const sqlite3_int64 pages = fileSize / pageSize;

  // rootpage > 0 leaves out entries without a b-tree, such as views.
  sqlite::Statement roots(db, QStringLiteral("SELECT name, rootpage FROM sqlite_master WHERE rootpage > 0"));
  std::vector<unsigned char> page(pageSize);
  while (roots.Step()) {
    const sqlite3_int64 root = sqlite3_column_int64(roots.Get(), 1);
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(roots.Get(), 0)));
    // Root numbers start at 1: root 3 with a page size of 4096 is read at offset 8192.
    if (root > pages) Damaged(path, QStringLiteral("%1 fora do arquivo").arg(name));
    if (!reader.Read(page.data(), static_cast<int>(pageSize), (root - 1) * pageSize))
      Damaged(path, QStringLiteral("página de %1 ilegível").arg(name));
    // A b-tree page: interior or leaf of a table or an index, its cells inside the page.
    const unsigned char* h = page.data() + (root == 1 ? 100 : 0);
    const unsigned char kind = h[0];
    if (kind != 2 && kind != 5 && kind != 10 && kind != 13)
      Damaged(path, QStringLiteral("página de %1 inválida").arg(name));
    const uint32_t cells = BigEndian(h + 3, 2);
    const uint32_t contentStart = BigEndian(h + 5, 2);
    // Kinds 2 and 5 have a 12-byte header, the other two an 8-byte one.
    const uint32_t headerBytes = (kind == 2 || kind == 5) ? 12 : 8;
    // pointers is the offset in the page where the cell pointer array ends; a content start of 0
    // is let through.
    const uint32_t pointers = static_cast<uint32_t>(h - page.data()) + headerBytes + 2 * cells;
    if (pointers > pageSize || (contentStart != 0 && contentStart < pointers))
      Damaged(path, QStringLiteral("página de %1 inválida").arg(name));
    for (uint32_t i = 0; i < cells; ++i) {
      // Each cell offset must point past the pointer array and stay inside the page.
      const uint32_t cell = BigEndian(h + headerBytes + 2 * i, 2);
      if (cell < pointers || cell >= pageSize)
        Damaged(path, QStringLiteral("página de %1 inválida").arg(name));
    }
  }
}

}  // namespace

// Any failure, including a missing table, rolls back the transaction and is rethrown.
void CheckDatabaseShape(sqlite3* db, const QString& path, const std::vector<ExpectedTable>& tables) {
  // One read transaction: the pages read belong to one version of the file.
  sqlite::Statement(db, QStringLiteral("BEGIN")).Run();
  try {
    // A first read, so the deferred transaction takes its read lock before the raw page reads.
    sqlite::Statement(db, QStringLiteral("SELECT count(*) FROM sqlite_master")).Run();
    CheckPages(db, path);
    for (const ExpectedTable& table : tables) {
      sqlite::Statement info(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table.name));
      QStringList found;
      // Column 1 of table_info is the column name; an unknown table gives no rows, which the
      // found.isEmpty test reports.
      while (info.Step())
        found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 1)));
      if (found.isEmpty())
        throw EDatabaseError(
            QStringLiteral("O banco de dados não tem a tabela %1: %2").arg(table.name, path));
      for (const QString& column : table.columns)
        if (!found.contains(column, Qt::CaseInsensitive))
          throw EDatabaseError(QStringLiteral("O banco de dados não tem a coluna %1 da tabela %2: %3")
                                   .arg(column, table.name, path));
    }
    sqlite::Statement(db, QStringLiteral("COMMIT")).Run();
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Collects at most 20 problem lines, joined by newlines; an error that stops the check itself
// becomes one more line.
QString FullCheck(sqlite3* db) {
  QStringList problems;
  try {
    sqlite::Statement check(db, QStringLiteral("PRAGMA integrity_check(20)"));
    while (check.Step()) {
      const QString line =
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0)));
      if (line != QLatin1String("ok")) problems << line;
    }
  } catch (const EDatabaseError& e) {
    // A page too damaged to walk stops the check itself; a lock held elsewhere is no damage.
    const int code = sqlite3_errcode(db) & 0xFF;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) throw;
    problems << e.Message();
  }
  return problems.join(QLatin1Char('\n'));
}

QString FullCheck(const QString& path) {
  const sqlite::Handle db(path, SQLITE_OPEN_READONLY);
  return FullCheck(db.Get());
}

// A zero-length journal counts as no unclean end.
bool UncleanEndLeftJournal(const QString& path) {
  const QFileInfo journal(path + QStringLiteral("-journal"));
  return journal.exists() && journal.size() > 0;
}

}  // namespace db
