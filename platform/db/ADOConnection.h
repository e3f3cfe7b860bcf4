#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/DataTypes.h"
#include "platform/db/ExpectedTable.h"
#include "platform/rtl/Component.h"

struct sqlite3;
class TADODataSet;
namespace db {
class WriteTransaction;
}

// The one database connection, on SQLite behind the name of the Jet provider.
//
// ConnectionString: "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Jet OLEDB:
// Database Password=<password>" (see db::ParseConnectionString). Any other provider is
// refused. A relative path is taken from the executable's folder. Open never creates a
// file; a missing file, a file that is not a database (an empty one included), a damaged
// file, a file it may not write (unless Mode is cmRead) and a wrong password each raise
// EDatabaseError with a Portuguese message. What open checks takes the same time however
// large the file is (see db::CheckDatabaseShape); the full check runs only when a
// journal shows that a program ended in the middle of a write.
//
// Sharing: other programs may read and write the file at the same time. Every statement
// waits up to BusyTimeout for a lock held elsewhere, then fails with a clear message; a
// failed write changes nothing. Writers of this layer take turns (db::WriterQueue), so a
// writer behind others gets its turn within BusyTimeout while the work ahead of it fits.
// Each write is its own transaction, committed with the rollback journal and
// synchronous=FULL before the call returns; the journal mode of the file is left as it is.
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
  bool Connected() const { return handle_ != nullptr; }
  void SetConnected(bool connected) { connected ? Open() : Close(); }
  // Tables and columns the file must have; a file without them is refused at Open.
  const std::vector<db::ExpectedTable>& RequiredTables() const { return requiredTables_; }
  void SetRequiredTables(std::vector<db::ExpectedTable> tables) { requiredTables_ = std::move(tables); }
  // SQLite's check of every page of the open file: "" when sound, else the problems.
  QString FullCheck();
  // The database file of the open connection.
  const QString& FileName() const { return fileName_; }

  // Runs one statement of the Jet dialect outside any data set; gives the rows changed.
  int Execute(const QString& sql);

  // For the data sets of this layer.
  sqlite3* Handle() const { return handle_; }
  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  TADODataSet* DataSets(int index) const { return dataSets_.at(static_cast<size_t>(index)); }

 private:
  friend class TADODataSet;
  friend class db::WriteTransaction;
  struct Writing;
  void Attach(TADODataSet* dataSet);
  void Detach(TADODataSet* dataSet);
  static int Busy(void* self, int count);

  QString connectionString_;
  bool loginPrompt_ = false;
  TConnectMode mode_ = cmShareDenyNone;
  int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
  sqlite3* handle_ = nullptr;
  QString fileName_;
  std::vector<TADODataSet*> dataSets_;
  std::vector<db::ExpectedTable> requiredTables_;
  QString fullCheckDueFor_;  // a file seen with a journal left by an unclean end
  std::unique_ptr<Writing> writing_;
  // While a write waits: when its time is up (the busy handler's bound).
  std::chrono::steady_clock::time_point writeDeadline_{};
  std::chrono::steady_clock::time_point busySince_{};
};
