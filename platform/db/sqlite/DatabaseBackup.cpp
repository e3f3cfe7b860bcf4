/*
 * Takes, checks, lists, prunes and restores copies of a SQLite database file. BackupToFolder runs
 * the online backup into a scratch file in the target folder and rejects it unless integrity_check
 * comes back clean. It then flushes the file, reserves the final timestamped name with an empty
 * file and renames the scratch over it. RestoreBackup checks a copy, streams it into a scratch
 * file beside the target, moves the current target aside and renames the scratch into place.
 * Copies are later recognised only by their name pattern, which BackupsOf sorts newest first and
 * PruneBackups trims.
 */
#include "platform/db/sqlite/DatabaseBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/db/sqlite/SqliteHandle.h"
#include "platform/db/sqlite/SqliteSupport.h"
#include "platform/rtl/Exceptions.h"

namespace db {

namespace {

// Restarts tolerated before the rest is copied in one step (holding the read lock): a
// busy writer changing the file between steps would restart the copy for ever.
constexpr int kRestartsBeforeOneStep = 3;
// Pages copied per backup step; between steps SQLite releases the source's read lock, so writers
// can proceed.
constexpr int kPagesPerStep = 256;

// Raises EInOutError with the text of the errno value; callers pass errno before any other call
// can change it.
[[noreturn]] void FailIo(const QString& what, const QString& path, int error) {
  throw EInOutError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))),
                    error);
}

// Copies may wait longer than the program's saves for a busy file.
class Connection : public sqlite::Handle {
 public:
  Connection(const QString& path, int flags) : sqlite::Handle(path, flags, 10000) {}
};

void Copy(const QString& source, const QString& destination, const BackupProgress& progress) {
  if (!QFileInfo(source).isFile())
    throw EInOutError(QStringLiteral("Banco de dados não encontrado: %1").arg(source), ENOENT);
  Connection from(source, SQLITE_OPEN_READONLY);
  // The destination is opened read-write and created when absent; BackupToFolder passes its empty
  // scratch file here.
  Connection to(destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3_backup* backup = sqlite3_backup_init(to.Get(), "main", from.Get(), "main");
  if (backup == nullptr)
    throw EDatabaseError(QStringLiteral("Não foi possível iniciar a cópia: %1")
                             .arg(QString::fromUtf8(sqlite3_errmsg(to.Get()))));
  int restarts = 0;
  int lastRemaining = -1;
  int rc = SQLITE_OK;
  // Loops while a step made progress or met a lock; SQLITE_DONE ends the loop, and any other code
  // leaves it as a failure.
  while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    // After kRestartsBeforeOneStep restarts, -1 asks for all remaining pages in one step.
    const int pages = restarts >= kRestartsBeforeOneStep ? -1 : kPagesPerStep;
    rc = sqlite3_backup_step(backup, pages);
    const int remaining = sqlite3_backup_remaining(backup);
    const int total = sqlite3_backup_pagecount(backup);
    // A rise in the remaining count means the backup started over after the source changed, and
    // each rise counts as one restart.
    if (lastRemaining >= 0 && remaining > lastRemaining) ++restarts;
    lastRemaining = remaining;
    // Percent done: with 1200 pages and 300 remaining, (900 * 100) / 1200 = 75; 100LL keeps the
    // product from overflowing int.
    if (progress && total > 0) progress(static_cast<int>((total - remaining) * 100LL / total));
    // Waits 50 milliseconds before retrying a locked step.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
  }
  // finish runs before rc is tested, so the backup object is freed on success and on failure
  // alike.
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE)
    throw EDatabaseError(
        QStringLiteral("A cópia de %1 falhou: %2").arg(source, sqlite::ErrorMessage(nullptr, rc)));
}

// Best effort: returns without flushing when the file cannot be opened.
void Sync(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void Rename(const QString& from, const QString& to) {
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    FailIo(QStringLiteral("Não foi possível gravar"), to, errno);
}

// Local time to the second; two calls in the same second give the same text, which ReserveName and
// RestoreBackup each handle.
QString Stamp() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// "<name>-" and the extension of the copies of source.
struct CopyName {
  QString stem;
  QString suffix;
};

// For "/data/base.db" this gives stem "base-" and suffix ".db"; completeBaseName keeps inner dots,
// so "a.b.db" gives "a.b-", and a file without an extension gets an empty suffix.
CopyName NameOf(const QString& source) {
  const QFileInfo info(source);
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  return {info.completeBaseName() + QLatin1Char('-'), suffix};
}

// Takes the first free name of this second; the empty file holds it until the copy
// replaces it (rename works on every file system, hard links not on a FAT stick).
QString ReserveName(const QString& folder, const CopyName& name) {
  // Stamp is read once, so every candidate shares one second.
  const QString base = QDir(folder).filePath(name.stem + Stamp());
  for (int n = 1;; ++n) {
    // Tries base plus suffix first, then "-2", "-3" and so on before the suffix.
    const QString candidate = base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + name.suffix;
    // O_EXCL fails with EEXIST when the name exists, so testing and claiming a name are one step;
    // the placeholder gets owner read and write only.
    const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    // Any error other than a taken name stops the search.
    if (errno != EEXIST) FailIo(QStringLiteral("Não foi possível criar a cópia em"), folder, errno);
  }
}

// Date, time and sequence of a copy's name, to sort the copies by; false for other files.
bool SortKey(const QString& fileName, const CopyName& name, QString* key) {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{8}-\\d{6})(?:-(\\d+))?$"));
  if (!fileName.startsWith(name.stem) || !fileName.endsWith(name.suffix)) return false;
  const QString middle =
      fileName.mid(name.stem.size(), fileName.size() - name.stem.size() - name.suffix.size());
  const QRegularExpressionMatch match = pattern.match(middle);
  if (!match.hasMatch()) return false;
  const int sequence = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
  *key = match.captured(1) + QStringLiteral("-%1").arg(sequence, 6, 10, QLatin1Char('0'));
  return true;
}

}  // namespace

// Empty only when every row of integrity_check reads "ok"; otherwise gives up to five problems
// joined by "; ". An EDatabaseError from opening the file comes back as its message.
QString IntegrityProblems(const QString& path) {
  if (!QFileInfo(path).isFile()) return QStringLiteral("arquivo não encontrado");
  try {
    Connection db(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(db.Get(), "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (prepared != SQLITE_OK) return sqlite::ErrorMessage(db.Get(), prepared);
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      if (line != QStringLiteral("ok")) problems << line;
    }
    // A step that ends in an error instead of SQLITE_DONE adds its message, so an unreadable file
    // is never reported as sound.
    if (rc != SQLITE_DONE) problems << sqlite::ErrorMessage(db.Get(), rc);
    sqlite3_finalize(stmt);
    return problems.mid(0, 5).join(QStringLiteral("; "));
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
}

QString BackupToFolder(const QString& source, const QString& folder, const BackupProgress& progress) {
  if (!QFileInfo(folder).isDir())
    throw EInOutError(QStringLiteral("A pasta não existe: %1").arg(folder), ENOENT);
  const CopyName name = NameOf(source);
  // The scratch name starts with a dot and ends in ".parcial", so SortKey never takes it for a
  // copy, since it does not start with the stem.
  QTemporaryFile scratch(
      QDir(folder).filePath(QStringLiteral(".") + name.stem + QStringLiteral("XXXXXX.parcial")));
  if (!scratch.open()) FailIo(QStringLiteral("Não foi possível criar a cópia em"), folder, EACCES);
  // Closed so that only SQLite writes the file; QTemporaryFile still owns the name and removes it
  // if anything below throws.
  scratch.close();
  Copy(source, scratch.fileName(), progress);
  // Checked under the scratch name, so a copy that fails never appears as a backup.
  const QString problems = IntegrityProblems(scratch.fileName());
  if (!problems.isEmpty())
    throw EDatabaseError(
        QStringLiteral("A cópia não passou na verificação (%1); nada foi gravado.").arg(problems));
  // Flushed before the rename, so the data is on disk before the copy gets its name.
  Sync(scratch.fileName());
  // The name is reserved only after the check passes, so a failed copy leaves no empty
  // placeholder.
  const QString path = ReserveName(folder, name);
  try {
    Rename(scratch.fileName(), path);
  } catch (...) {
    // Drops the empty placeholder when the scratch could not take its name.
    QFile::remove(path);
    throw;
  }
  // After the rename the scratch name no longer exists, so auto-removal is turned off.
  scratch.setAutoRemove(false);
  QFile::remove(scratch.fileName() + QStringLiteral("-journal"));
  return path;
}

QStringList BackupsOf(const QString& source, const QString& folder) {
  const CopyName name = NameOf(source);
  QList<QPair<QString, QString>> found;
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
    QString key;
    // Only non-empty files count, so a name still held by ReserveName's empty placeholder is left
    // out.
    if (file.size() > 0 && SortKey(file.fileName(), name, &key)) found.append({key, file.absoluteFilePath()});
  }
  // Keys sort in descending order, newest first; copies from the same second follow their
  // sequence.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QStringList paths;
  for (const auto& entry : found) paths << entry.second;
  return paths;
}

QStringList PruneBackups(const QString& source, const QString& folder, int keep) {
  QStringList removed;
  const QStringList copies = BackupsOf(source, folder);
  // keep below 1 is treated as 1, so the newest copy always stays; a file that fails to delete is
  // left out of the result.
  for (qsizetype i = std::max(keep, 1); i < copies.size(); ++i)
    if (QFile::remove(copies.at(i))) removed << copies.at(i);
  return removed;
}

void RestoreBackup(const QString& copy, const QString& target, QString* setAside) {
  const QString problems = IntegrityProblems(copy);
  if (!problems.isEmpty())
    throw EDatabaseError(QStringLiteral("A cópia %1 está danificada (%2); o banco atual não foi alterado.")
                             .arg(copy, problems));
  const QFileInfo place(target);
  if (!place.absoluteDir().exists())
    throw EInOutError(QStringLiteral("A pasta não existe: %1").arg(place.absolutePath()), ENOENT);
  // A journal would be rolled into the restored file.
  for (const char* leftover : {"-journal", "-wal"})
    if (QFileInfo::exists(target + QLatin1String(leftover)))
      throw EDatabaseError(
          QStringLiteral("O banco %1 está em uso ou não foi fechado direito (existe %2). Feche o "
                         "programa e tente de novo.")
              .arg(target, target + QLatin1String(leftover)));

  // The scratch file sits in the target's folder, so the final rename stays on one file system.
  QTemporaryFile scratch(place.absoluteFilePath() + QStringLiteral(".restaurando-XXXXXX"));
  if (!scratch.open())
    FailIo(QStringLiteral("Não foi possível criar um arquivo em"), place.absolutePath(), EACCES);
  QFile from(copy);
  if (!from.open(QIODevice::ReadOnly)) FailIo(QStringLiteral("Não foi possível ler"), copy, EACCES);
  while (!from.atEnd()) {
    // Copied in 1 MiB blocks; a short write is reported as ENOSPC.
    const QByteArray block = from.read(1 << 20);
    if (scratch.write(block) != block.size())
      FailIo(QStringLiteral("Não foi possível gravar"), scratch.fileName(), ENOSPC);
  }
  scratch.close();
  Sync(scratch.fileName());

  if (place.exists()) {
    const QString aside = target + QStringLiteral(".antes-da-restauracao-") + Stamp();
    // The aside name carries only the second, so a second restore within the same second refuses
    // instead of overwriting the first.
    if (QFileInfo::exists(aside))
      throw EInOutError(
          QStringLiteral("O arquivo já existe: %1; tente de novo daqui a um segundo.").arg(aside), EEXIST);
    // The current target is moved aside, not deleted, before the restored file takes its name.
    Rename(target, aside);
    if (setAside != nullptr) *setAside = aside;
  }
  Rename(scratch.fileName(), target);
  scratch.setAutoRemove(false);
}

}  // namespace db
