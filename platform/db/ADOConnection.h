#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/DataTypes.h"
#include "platform/db/ExpectedTable.h"
#include "platform/rtl/Component.h"

class TADODataSet;
namespace db {
class Engine;
class WriteTransaction;
struct ConnectionAccess;
}  // namespace db

// The one database connection, behind the name of the Jet provider, on the engine its
// Data Source names (see db::OpenEngine): a SQLite file, or a PostgreSQL server's URI.
//
// ConnectionString: "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Jet OLEDB:
// Database Password=<password>" (see db::ParseConnectionString). Any other provider is
// refused. A relative path is taken from the executable's folder. Open never creates a
// database; a missing file, a file that is not a database (an empty one included), a
// damaged file, a file it may not write (unless Mode is cmRead) and a wrong password each
// raise EDatabaseError with a Portuguese message (see db::sqlite::SqliteEngine).
//
// Sharing: other programs may read and write the database at the same time. Every
// statement waits up to BusyTimeout for a lock held elsewhere, then fails with a clear
// message; a failed write changes nothing. Writers take turns, so a writer behind others
// gets its turn within BusyTimeout while the work ahead of it fits. Each write is its own
// transaction, on the disk before the call returns.
class TADOConnection : public TComponent {
 public:
  static constexpr int kDefaultBusyTimeoutMs = 5000;

  explicit TADOConnection(TComponent* owner = nullptr);
  ~TADOConnection() override;

  QString ClassName() const override { return QStringLiteral("TADOConnection"); }

  const QString& ConnectionString() const { return connectionString_; }
  void SetConnectionString(const QString& text) { connectionString_ = text; }
  // There is no login dialog; the flag is kept for the settings that name it.
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool prompt) { loginPrompt_ = prompt; }
  TConnectMode Mode() const { return mode_; }
  void SetMode(TConnectMode mode) { mode_ = mode; }
  int BusyTimeout() const { return busyTimeoutMs_; }
  void SetBusyTimeout(int milliseconds);

  // Runs before every connect attempt; usually sets ConnectionString.
  std::function<void(TADOConnection&)> BeforeConnect;
  std::function<void(TADOConnection&)> AfterConnect;
  std::function<void(TADOConnection&)> BeforeDisconnect;
  std::function<void(TADOConnection&)> AfterDisconnect;

  // Nothing when connected. On failure the connection stays closed.
  void Open();
  // Closes every data set on this connection first.
  void Close();
  bool Connected() const { return engine_ != nullptr; }
  void SetConnected(bool connected) { connected ? Open() : Close(); }
  // Tables and columns the file must have; a file without them is refused at Open.
  const std::vector<db::ExpectedTable>& RequiredTables() const { return requiredTables_; }
  void SetRequiredTables(std::vector<db::ExpectedTable> tables) { requiredTables_ = std::move(tables); }
  // The database of the open connection: its file, or the server's URI without password.
  const QString& FileName() const { return fileName_; }

  // Runs one statement of the Jet dialect outside any data set; gives the rows changed.
  int Execute(const QString& sql);

  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  TADODataSet* DataSets(int index) const { return dataSets_.at(static_cast<size_t>(index)); }

 private:
  friend class TADODataSet;
  friend class db::WriteTransaction;
  friend struct db::ConnectionAccess;
  void Attach(TADODataSet* dataSet);
  void Detach(TADODataSet* dataSet);

  QString connectionString_;
  bool loginPrompt_ = false;
  TConnectMode mode_ = cmShareDenyNone;
  int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
  std::unique_ptr<db::Engine> engine_;
  QString fileName_;
  std::vector<TADODataSet*> dataSets_;
  std::vector<db::ExpectedTable> requiredTables_;
};
