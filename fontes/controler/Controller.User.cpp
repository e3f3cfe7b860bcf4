#include "fontes/controler/Controller.User.h"

#include "fontes/models/Model.User.h"
#include "platform/db/ADODataSet.h"

TControllerUser::TControllerUser(TComponent* AOwner) : TController(AOwner), User(new TModelUser(this)) {}

void TControllerUser::SetDataSet(TADODataSet* ADataSet) {
  Q_UNUSED(ADataSet);
}

namespace {

// The users' logins and passwords, read afresh.
TADODataSet* ReadUsers(TModelUser* user) {
  if (user->DataSet() == nullptr) {
    user->SetDataSet(user->Select({QStringLiteral("login"), QStringLiteral("password")}).get());
  } else {
    user->DataSet()->Close();  // a second attempt on this controller reads afresh
  }
  user->OpenDataSet();
  return user->DataSet();
}

}  // namespace

bool TControllerUser::NenhumUsuario() {
  TADODataSet* users = ReadUsers(User);
  users->First();
  return users->Eof();
}

bool TControllerUser::Logar(const QString& ALogin, const QString& ASenha) {
  if (ALogin.isEmpty()) return false;
  // The builder upper-cases its statements and the columns compare without case, so
  // nothing typed goes into the SQL: the pairs are fetched and compared here, exactly.
  TADODataSet* users = ReadUsers(User);
  const TField* login = users->FieldByName(QStringLiteral("login"));
  const TField* password = users->FieldByName(QStringLiteral("password"));
  for (users->First(); !users->Eof(); users->Next()) {
    if (login->IsNull() || password->IsNull()) continue;
    if (login->AsString() == ALogin && password->AsString() == ASenha) return true;
  }
  return false;
}
