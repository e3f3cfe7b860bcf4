/*
 * Implements the connection component: Open parses the connection string, refuses any provider but
 * Jet and asks db::OpenEngine for an engine, whose presence is what Connected reports. Data sets
 * register through Attach and Detach, so Close can close them all and destruction can tell them
 * the connection is gone.
 */
#include "platform/db/ADOConnection.h"

#include "platform/db/ADODataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Engine.h"
#include "platform/db/EngineFactory.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Never returns, so the second Refuse in Open runs only for a provider that is non-empty but
// wrong.
[[noreturn]] void Refuse(const QString& message) {
  throw EDatabaseError(message);
}

}  // namespace

TADOConnection::TADOConnection(TComponent* owner) : TComponent(owner) {}

TADOConnection::~TADOConnection() {
  // Loops over a copy, so the loop stays valid if a call removes the data set from dataSets_.
  for (TADODataSet* dataSet : std::vector<TADODataSet*>(dataSets_)) dataSet->ConnectionDestroyed();
  dataSets_.clear();
  engine_.reset();
}

void TADOConnection::SetBusyTimeout(int milliseconds) {
  // A negative timeout becomes 0, e.g. -100 gives 0; an open engine gets it at once, a closed
  // connection passes it on at the next Open.
  busyTimeoutMs_ = milliseconds < 0 ? 0 : milliseconds;
  if (engine_) engine_->SetBusyTimeout(busyTimeoutMs_);
}

void TADOConnection::Open() {
  if (Connected()) return;
  // Runs before the string is parsed, so the handler can still set ConnectionString.
  if (BeforeConnect) BeforeConnect(*this);
  const db::ConnectionParameters params = db::ParseConnectionString(connectionString_);
  if (params.provider.compare(QLatin1String(db::kJetProvider), Qt::CaseInsensitive) != 0) {
    if (params.provider.isEmpty())
      Refuse(QStringLiteral("Provedor não informado na string de conexão (use Provider=%1).")
                 .arg(QLatin1String(db::kJetProvider)));
    Refuse(QStringLiteral("Provedor não suportado: '%1'. Somente %2 é aceito.")
               .arg(params.provider, QLatin1String(db::kJetProvider)));
  }
  db::EngineRequest request;
  request.dataSource = params.dataSource;
  request.password = params.password;
  request.mode = mode_;
  request.busyTimeoutMs = busyTimeoutMs_;
  request.requiredTables = requiredTables_;
  // If OpenEngine throws, engine_ stays null, the connection stays closed and AfterConnect does
  // not run.
  engine_ = db::OpenEngine(request);
  fileName_ = engine_->Description();
  if (AfterConnect) AfterConnect(*this);
}

void TADOConnection::Close() {
  if (!Connected()) return;
  if (BeforeDisconnect) BeforeDisconnect(*this);
  // Data sets are closed while the engine still exists; the copy again protects the loop from
  // changes to the list.
  for (TADODataSet* dataSet : std::vector<TADODataSet*>(dataSets_)) dataSet->Close();
  engine_.reset();
  fileName_.clear();
  if (AfterDisconnect) AfterDisconnect(*this);
}

int TADOConnection::Execute(const QString& sql) {
  // Opens the connection on demand, then translates the Jet statement to the engine's own SQL
  // before running it.
  Open();
  return engine_->Execute(engine_->Translate(sql));
}

void TADOConnection::Attach(TADODataSet* dataSet) {
  dataSets_.push_back(dataSet);
}

void TADOConnection::Detach(TADODataSet* dataSet) {
  // std::erase removes every entry equal to the data set, including any duplicate left by repeated
  // Attach calls.
  std::erase(dataSets_, dataSet);
}
