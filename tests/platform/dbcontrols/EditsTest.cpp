/*
 * Drives data-aware edit, date, currency and check boxes through the ControlsTest fixture by
 * typing with QTest and moving focus. Each test checks what reaches the field, the dataset's state
 * and the stored row. EditsTest binds its boxes to a Clientes dataset and OrderBoxesTest to
 * OrdensServico. The recurring order is this: typing puts the dataset in dsEdit, but the field is
 * written only when focus leaves the box or the row posts or moves. A refused value is reported in
 * a message box, captured by BoxRecorder, and its text and the focus stay in the box.
 */
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>

#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdits.h"
#include "platform/ui/Forms.h"
#include "tests/platform/dbcontrols/ControlsFixture.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using ctltest::ControlsTest;

class EditsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    clients_ = Open(QStringLiteral("SELECT id, nome, telefone FROM Clientes;"));
    source_ = SourceOf(clients_);
  }

  // Creates, names and binds a box of any data-aware edit type on the host. Every box gets the
  // same geometry, so tests that create several boxes do not depend on layout.
  template <class Box>
  Box* BoxOn(TDataSource* source, const QString& field, const QString& name) {
    auto* box = new Box(nullptr, Host());
    box->SetName(name);
    box->setGeometry(72, 80, 121, 21);
    box->SetDataSource(source);
    box->SetDataField(field);
    box->show();  // children made after the window was shown start hidden
    return box;
  }

  // Looks up a field of the clients dataset; changes made through it, such as size or display
  // format, affect any box bound to that field.
  TField* Field(const QString& name) const { return clients_->FieldByName(name); }

  TADODataSet* clients_ = nullptr;
  TDataSource* source_ = nullptr;
};

TEST_F(EditsTest, TypingEditsTheRowAndLeavingTheBoxWritesTheField) {
  auto* box = BoxOn<TcxDBTextEdit>(source_, QStringLiteral("nome"), QStringLiteral("cxDBTextEdit1"));
  ShowHost();
  EXPECT_EQ(box->text(), QStringLiteral("Ana"));
  Focus(box);
  box->selectAll();
  QTest::keyClicks(box, QStringLiteral("Beatriz"));
  EXPECT_EQ(clients_->State(), dsEdit);
  EXPECT_EQ(Field(QStringLiteral("nome"))->AsString(), QStringLiteral("Ana"));  // not yet
  EXPECT_TRUE(box->Modified());
  // Moving the focus away is what writes the typed text into the field.
  Focus(elsewhere_);
  EXPECT_EQ(Field(QStringLiteral("nome"))->AsString(), QStringLiteral("Beatriz"));
  clients_->Post();
  EXPECT_EQ(Scalar(QStringLiteral("select nome from Clientes where id = 1")), QStringLiteral("Beatriz"));
  // The box follows the row.
  clients_->Next();
  EXPECT_EQ(box->text(), QStringLiteral("José"));
  // SetName sets both the object name and the accessible description, while the accessible name is
  // the bound field's name.
  EXPECT_EQ(box->objectName(), QStringLiteral("cxDBTextEdit1"));
  EXPECT_EQ(box->accessibleDescription(), QStringLiteral("cxDBTextEdit1"));
  EXPECT_EQ(box->accessibleName(), QStringLiteral("nome"));
}

TEST_F(EditsTest, PendingTextIsWrittenWhenTheRowPostsOrMoves) {
  auto* box = BoxOn<TDBEdit>(source_, QStringLiteral("telefone"), QStringLiteral("DBEdit2"));
  ShowHost();
  Focus(box);
  box->selectAll();
  QTest::keyClicks(box, QStringLiteral("9999"));
  // Post writes the pending text even though the box still has focus.
  clients_->Post();
  EXPECT_EQ(Scalar(QStringLiteral("select telefone from Clientes where id = 1")), QStringLiteral("9999"));
  box->selectAll();
  QTest::keyClicks(box, QStringLiteral("8888"));
  clients_->Next();  // a modified row is posted on the way
  EXPECT_EQ(Scalar(QStringLiteral("select telefone from Clientes where id = 1")), QStringLiteral("8888"));
  // After the move the box shows the second row's phone.
  EXPECT_EQ(box->text(), QStringLiteral("2222"));
}

TEST_F(EditsTest, EscUndoesThePendingTextThenBelongsToTheWindow) {
  auto* form = CreateForm<TForm>(nullptr);
  auto* cancel = new TButton(nullptr, form);
  int cancelled = 0;
  cancel->OnClick = [&] { ++cancelled; };
  form->SetCancelButton(cancel);
  auto* box = new TDBEdit(nullptr, form);
  box->SetDataSource(source_);
  box->SetDataField(QStringLiteral("nome"));
  form->Show();
  QApplication::setActiveWindow(form);
  Focus(box);
  box->selectAll();
  QTest::keyClicks(box, QStringLiteral("Outro"));
  // The first Esc only restores the field's text and clears Modified; it does not reach the
  // window's cancel button.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(box->text(), QStringLiteral("Ana"));
  EXPECT_FALSE(box->Modified());
  EXPECT_EQ(cancelled, 0);
  // With nothing pending, the second Esc goes to the form's cancel button.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(cancelled, 1);
  delete form;
}

TEST_F(EditsTest, ARefusedValueIsReportedAndTheTextStays) {
  TADODataSet* orders = Open(QStringLiteral("select * from OrdensServico"));
  TDataSource* ordersSource = SourceOf(orders);
  // Size 5 makes the 9-letter "Alexandre" too long for the field, while the box's own limit of 50
  // keeps the box from cutting the typing short.
  Field(QStringLiteral("nome"))->SetSize(5);
  const struct {
    const char* name;
    TDataSource* source;
    QString field;
    QString typed;
    QString message;
  } cases[] = {
      {"too long", source_, QStringLiteral("nome"), QStringLiteral("Alexandre"),
       QStringLiteral("no máximo 5")},
      {"not a date", ordersSource, QStringLiteral("dt_entrada"), QStringLiteral("31/02/2024"),
       QStringLiteral("'31/02/2024' não é uma data e hora válida.")},
  };
  ShowHost();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = BoxOn<TDBEdit>(c.source, c.field, QStringLiteral("DBEdit1"));
    box->SetMaxLength(50);
    Focus(box);
    box->selectAll();
    QTest::keyClicks(box, c.typed);
    // The recorder is created just before focus leaves, so only the refusal message is counted.
    uitest::BoxRecorder boxes;
    Focus(elsewhere_);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(c.message)) << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(box->text(), c.typed);
    EXPECT_TRUE(box->Modified());
    QCoreApplication::processEvents();  // the focus comes back for correction
    EXPECT_TRUE(box->hasFocus());
    // Esc drops the refused text. Cancel then ends the edit so the next case starts in browse, and
    // the box is deleted before the next case reuses its name.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->Modified());
    c.source->DataSet()->Cancel();
    delete box;
  }
}

// An auto-number field refuses typing even in a box that is not read-only. In both cases the text
// stays and the dataset never leaves dsBrowse.
TEST_F(EditsTest, BoxesThatCannotEditRefuseKeystrokes) {
  const struct {
    const char* name;
    QString field;
    bool boxReadOnly;
  } cases[] = {
      {"auto-number field", QStringLiteral("id"), false},
      {"read-only box", QStringLiteral("nome"), true},
  };
  ShowHost();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = BoxOn<TDBEdit>(source_, c.field, QStringLiteral("DBEdit1"));
    box->SetReadOnly(c.boxReadOnly);
    const QString before = box->text();
    Focus(box);
    QTest::keyClicks(box, QStringLiteral("123"));
    EXPECT_EQ(box->text(), before);
    EXPECT_EQ(clients_->State(), dsBrowse);
    delete box;
  }
}

TEST_F(EditsTest, PasswordColourAndLength) {
  TADODataSet* users = Open(QStringLiteral("select id, login, nome, password from Users"));
  auto* password =
      BoxOn<TcxDBTextEdit>(SourceOf(users), QStringLiteral("password"), QStringLiteral("cxDBTextEdit3"));
  password->SetPasswordChar(QLatin1Char('*'));
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  // The display shows one star per character of the stored password, two here.
  EXPECT_EQ(password->displayText(), QStringLiteral("**"));
  auto* code = BoxOn<TDBEdit>(source_, QStringLiteral("id"), QStringLiteral("DBEdit1"));
  code->SetColor(QColor(166, 202, 240));
  EXPECT_EQ(code->Color(), QColor(166, 202, 240));
  auto* name = BoxOn<TDBEdit>(source_, QStringLiteral("nome"), QStringLiteral("DBEdit2"));
  // The name box starts with a limit of 255, and SetMaxLength overrides it.
  EXPECT_EQ(name->maxLength(), 255);
  name->SetMaxLength(10);
  EXPECT_EQ(name->maxLength(), 10);
}

TEST_F(EditsTest, DisplayTextWithoutFocusEditTextWithIt) {
  // The format pads id 1 to "00001" only while the box lacks focus; with focus the box shows the
  // plain edit text so it can be changed.
  Field(QStringLiteral("id"))->SetDisplayFormat(QStringLiteral("00000"));
  auto* code = BoxOn<TDBEdit>(source_, QStringLiteral("id"), QStringLiteral("DBEdit1"));
  ShowHost();
  EXPECT_EQ(code->text(), QStringLiteral("00001"));
  Focus(code);
  EXPECT_EQ(code->text(), QStringLiteral("1"));
  Focus(elsewhere_);
  EXPECT_EQ(code->text(), QStringLiteral("00001"));
}

class OrderBoxesTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    orders_ = Open(QStringLiteral("select * from OrdensServico"));
    source_ = SourceOf(orders_);
  }
  TField* Field(const QString& name) const { return orders_->FieldByName(name); }

  TADODataSet* orders_ = nullptr;
  TDataSource* source_ = nullptr;
};

// The field holds a time of 14:30. A typed or picked date replaces only the date part, and that
// time is kept.
TEST_F(OrderBoxesTest, TheDateBoxChangesTheDateAndKeepsTheTimeOfDay) {
  auto* box = new TcxDBDateEdit(nullptr, Host());
  box->SetDataSource(source_);
  box->SetDataField(QStringLiteral("dt_entrada"));
  ShowHost();
  EXPECT_EQ(box->text(), QStringLiteral("05/03/2024"));
  Focus(box);
  box->selectAll();
  QTest::keyClicks(box, QStringLiteral("10/04/2024x"));  // the letter is refused
  EXPECT_EQ(box->text(), QStringLiteral("10/04/2024"));
  Focus(elsewhere_);
  EXPECT_EQ(Field(QStringLiteral("dt_entrada"))->AsDateTime(),
            rtl::EncodeDate(2024, 4, 10) + rtl::EncodeTime(14, 30, 0, 0));
  // PickDate writes the field at once, with no focus change needed.
  box->PickDate(QDate(2024, 5, 1));
  EXPECT_EQ(Field(QStringLiteral("dt_entrada"))->AsDateTime(),
            rtl::EncodeDate(2024, 5, 1) + rtl::EncodeTime(14, 30, 0, 0));
  // Emptied, it stores null; an impossible date is refused in Portuguese.
  Focus(box);
  box->selectAll();
  // Backspace over a fully selected box empties it, and leaving the box then stores null.
  QTest::keyClick(box, Qt::Key_Backspace);
  Focus(elsewhere_);
  EXPECT_TRUE(Field(QStringLiteral("dt_entrada"))->IsNull());
  Focus(box);
  // No selectAll is needed because the box is already empty.
  QTest::keyClicks(box, QStringLiteral("31/02/2024"));
  uitest::BoxRecorder boxes;
  Focus(elsewhere_);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The date box's message says "data válida", while TDBEdit on the same field says "data e hora
  // válida".
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("'31/02/2024' não é uma data válida."));
}

TEST_F(OrderBoxesTest, TheCalendarPicksADateOrEmptiesTheBox) {
  auto* box = new TcxDBDateEdit(nullptr, Host());
  box->SetDataSource(source_);
  box->SetDataField(QStringLiteral("dt_entrada"));
  ShowHost();
  box->DropDown();
  auto* calendar = box->findChild<QCalendarWidget*>(QStringLiteral("DateEditCalendar"));
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 5));
  // A click on the calendar puts the dataset in dsEdit, writes the date with its time of day kept,
  // and updates the box text.
  emit calendar->clicked(QDate(2024, 5, 1));
  EXPECT_EQ(orders_->State(), dsEdit);
  EXPECT_EQ(Field(QStringLiteral("dt_entrada"))->AsDateTime(),
            rtl::EncodeDate(2024, 5, 1) + rtl::EncodeTime(14, 30, 0, 0));
  EXPECT_EQ(box->text(), QStringLiteral("01/05/2024"));
  uitest::ProcessDeferredDeletes();
  box->DropDown();
  auto* clear = box->findChild<QPushButton*>(QStringLiteral("DateEditClear"));
  ASSERT_NE(clear, nullptr);
  clear->click();
  EXPECT_TRUE(Field(QStringLiteral("dt_entrada"))->IsNull());
  EXPECT_EQ(box->text(), QString());
}

// Without focus the currency shows "." thousands separators and two decimals; with focus it shows
// the bare value "1234,5". Letters are dropped as typed, so "9a9,9b9" becomes "99,99". Currency
// keeps four implied decimals, so 99.99 is raw 999900, which the database returns as "99.99".
TEST_F(OrderBoxesTest, TheCurrencyBoxShowsSeparatorsAndRefusesLetters) {
  auto* box = new TcxDBCurrencyEdit(nullptr, Host());
  box->SetDataSource(source_);
  box->SetDataField(QStringLiteral("vlr_total"));
  ShowHost();
  EXPECT_EQ(box->text(), QStringLiteral("1.234,50"));
  Focus(box);
  EXPECT_EQ(box->text(), QStringLiteral("1234,5"));
  box->selectAll();
  QTest::keyClicks(box, QStringLiteral("9a9,9b9"));
  EXPECT_EQ(box->text(), QStringLiteral("99,99"));
  Focus(elsewhere_);
  EXPECT_EQ(Field(QStringLiteral("vlr_total"))->AsCurrency(), Currency::FromRaw(999900));
  EXPECT_EQ(box->text(), QStringLiteral("99,99"));
  orders_->Post();
  EXPECT_EQ(Scalar(QStringLiteral("select vlr_total from OrdensServico where id = 1")),
            QStringLiteral("99.99"));
}

// The box is bound before the host is shown and already shows the first row's stored value. A
// click toggles it and starts dsEdit. A false value is stored as 0 and a true value as -1. When
// read-only, a click changes neither the tick nor the dataset's state.
TEST_F(OrderBoxesTest, TheCheckBoxWritesYesAndNo) {
  auto* box = new TcxDBCheckBox(nullptr, Host());
  box->SetName(QStringLiteral("_chkStatus"));
  box->SetCaption(QStringLiteral("Ativo"));
  box->SetDataSource(source_);
  box->SetDataField(QStringLiteral("status"));
  EXPECT_TRUE(box->isChecked());
  box->click();
  EXPECT_EQ(orders_->State(), dsEdit);
  EXPECT_FALSE(Field(QStringLiteral("status"))->AsBoolean());
  orders_->Post();
  EXPECT_EQ(Scalar(QStringLiteral("select status from OrdensServico where id = 1")), QStringLiteral("0"));
  orders_->Next();
  EXPECT_FALSE(box->isChecked());
  box->click();
  orders_->Post();
  EXPECT_EQ(Scalar(QStringLiteral("select status from OrdensServico where id = 2")), QStringLiteral("-1"));
  // Read-only, it keeps its tick.
  box->SetReadOnly(true);
  box->click();
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(orders_->State(), dsBrowse);
}

}  // namespace
