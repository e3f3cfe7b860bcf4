/*
 * Builds the login dialog and handles its two buttons. The constructor lays out the edits and
 * buttons inside one group box. It then asks a user controller whether any user exists, and if
 * none does, it enlarges the window to show how to add one. Each OK press makes a new user
 * controller bound to the form's data set and checks the typed pair; on success it creates and
 * shows the main window and hides this one. Cancel ends the application.
 */
#include "fontes/views/Login.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProxyStyle>
#include <memory>

#include "fontes/controler/Controller.User.h"
#include "fontes/dados/uDM.h"
#include "fontes/views/Principal.h"
#include "platform/db/ADODataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlName.h"
#include "platform/ui/Dialogs.h"
#include "resources/Pictures.h"

// Global pointer to the login form; the destructor resets it only while it still points at the
// instance being destroyed.
TfLogin* fLogin = nullptr;

namespace {

using ui::Named;

// Uses the label's caption as the edit's accessible name, so assistive tools announce the edit by
// the text shown beside it.
QLineEdit* NewEdit(QWidget* parent, const QString& name, const QLabel* label, const QRect& bounds) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setGeometry(bounds);
  edit->setAccessibleName(label->text());
  return edit;
}

// The button is owned by the form but placed inside parent; modalResult is the form result the
// button reports when pressed.
TBitBtn* NewButton(TForm* owner, QWidget* parent, const QString& name, const QString& caption,
                   const QString& picture, int modalResult, const QRect& bounds) {
  auto* button = new TBitBtn(owner, parent);
  button->SetName(name);
  button->SetCaption(caption);
  button->SetGlyph(pictures::Icon(picture));
  button->SetModalResult(modalResult);
  button->setGeometry(bounds);
  return button;
}

// Shows every character of the password as "*", whatever the style's own choice.
class AsteriskStyle : public QProxyStyle {
 public:
  // One for the program, going with the QApplication, after every window.
  static AsteriskStyle* Instance() {
    // QPointer becomes null once the style is deleted with the application object, so a later call
    // builds a new one instead of returning a dangling pointer.
    static QPointer<AsteriskStyle> instance;
    if (instance.isNull()) {
      instance = new AsteriskStyle;
      instance->setParent(QCoreApplication::instance());
    }
    return instance;
  }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Returns the character code of '*' for the password hint and leaves every other hint to the
    // wrapped style.
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

TfLogin::TfLogin(TComponent* AOwner) : TForm(AOwner) {
  SetName(QStringLiteral("fLogin"));
  SetCaption(QStringLiteral("Área restrita"));
  SetClientSize(352, 231);
  SetPosition(poScreenCenter);
  SetColor(ButtonFaceColor());
  setWindowIcon(pictures::ApplicationIcon());

  GroupBox1 = Named(new QGroupBox(this), QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(40, 33, 273, 161);
  GroupBox1->setAccessibleName(QStringLiteral("Área restrita"));

  Label1 = Named(new QLabel(QStringLiteral("Login"), GroupBox1), QStringLiteral("Label1"));
  Label1->move(41, 32);
  Label1->adjustSize();
  Label2 = Named(new QLabel(QStringLiteral("Senha"), GroupBox1), QStringLiteral("Label2"));
  Label2->move(41, 56);
  Label2->adjustSize();

  _eLogin = NewEdit(GroupBox1, QStringLiteral("_eLogin"), Label1, QRect(96, 29, 121, 21));
  _eLogin->setText(QStringLiteral("admin"));
  _eLogin->setPlaceholderText(QStringLiteral("Informe o usuário"));
  Label1->setBuddy(_eLogin);

  _ePassword = NewEdit(GroupBox1, QStringLiteral("_ePassword"), Label2, QRect(96, 56, 121, 21));
  _ePassword->setEchoMode(QLineEdit::Password);
  // The style is set on this one widget, so only the password edit shows asterisks.
  _ePassword->setStyle(AsteriskStyle::Instance());
  _ePassword->setText(QStringLiteral("senha"));
  _ePassword->setPlaceholderText(QStringLiteral("Informa senha"));
  Label2->setBuddy(_ePassword);

  _btnCancelar = NewButton(this, GroupBox1, QStringLiteral("_btnCancelar"), QStringLiteral("Cancelar"),
                           QStringLiteral("cancel"), mrCancel, QRect(41, 99, 75, 25));
  _btnCancelar->OnClick = [this] { _btnCancelarClick(); };
  _btnOK = NewButton(this, GroupBox1, QStringLiteral("_btnOK"), QStringLiteral("OK"), QStringLiteral("ok"),
                     mrOk, QRect(142, 99, 75, 25));
  _btnOK->OnClick = [this] { _btnOKClick(); };
  // Esc triggers Cancelar and Enter triggers OK.
  SetCancelButton(_btnCancelar);
  SetDefaultButton(_btnOK);

  setTabOrder(_eLogin, _ePassword);
  setTabOrder(_ePassword, _btnCancelar);
  setTabOrder(_btnCancelar, _btnOK);
  _eLogin->setFocus();

  adsQry = new TADODataSet(this);
  adsQry->SetName(QStringLiteral("adsQry"));
  // Runs after SetClientSize because it may make the client area taller.
  AvisarSemUsuarios();
}

// A database emptied of users opens, but no pair can ever be accepted: say so, and how to
// add one, instead of refusing every attempt without a reason.
void TfLogin::AvisarSemUsuarios() {
  // With no data module or no open connection, the check is skipped and no note appears.
  if (DM == nullptr || !DM->ADO->Connected()) return;
  TControllerUser controller(this);
  if (!controller.NenhumUsuario()) return;
  const QString database = DM->CaminhoBanco();
  _lSemUsuarios = Named(new QLabel(this), QStringLiteral("_lSemUsuarios"));
  _lSemUsuarios->setText(
      QStringLiteral("Nenhum usuário cadastrado: ninguém consegue entrar. Cadastre o primeiro com:\n"
                     "quorvel-admin add-user %1 LOGIN")
          .arg(database.isEmpty() ? QStringLiteral("ARQUIVO") : database));
  _lSemUsuarios->setWordWrap(true);
  _lSemUsuarios->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _lSemUsuarios->setAccessibleName(_lSemUsuarios->text());
  // The note spans the client width minus a 12-pixel margin on each side: 352 − 24 = 328.
  const int width = 352 - 2 * 12;
  // With word wrap on, this returns the height the text needs at that width. A 45-pixel note gives
  // a client height of 200 + 45 + 8 = 253.
  const int height = _lSemUsuarios->heightForWidth(width);
  _lSemUsuarios->setGeometry(12, 200, width, height);
  SetClientSize(352, 200 + height + 8);
}

TfLogin::~TfLogin() {
  if (fLogin == this) fLogin = nullptr;
}

void TfLogin::_btnOKClick() {
  // The controller goes at the end of the attempt, whatever happens.
  std::unique_ptr<TControllerUser> controller(new TControllerUser(this));
  Controller = controller.get();
  // Declared after the unique_ptr, so it is destroyed first: the field is cleared before the
  // controller is deleted, on a normal return and on an exception from Logar alike.
  struct Forget {
    TControllerUser*& field;
    ~Forget() { field = nullptr; }
  } forget{Controller};

  Controller->SetDataSet(adsQry);
  const QString senha = _ePassword->text();
  const QString login = _eLogin->text();
  if (Controller->Logar(login, senha)) {
    // CreateForm fills the global fPrincipal. This window is only hidden, because closing it would
    // end the program.
    Application->CreateForm(fPrincipal);
    fPrincipal->Show();
    Hide();
  } else {
    MessageBox(QStringLiteral("Usuário ou senha inválido!"), QStringLiteral("LOGAR"),
               mb::OK | mb::ICONWARNING);
  }
}

void TfLogin::_btnCancelarClick() {
  Application->Terminate();
}
