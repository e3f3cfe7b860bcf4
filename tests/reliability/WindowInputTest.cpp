// What an operator can type into the windows: 10,000-character texts, letters in number
// boxes, dates far outside any calendar, negative quantities. Each input gets a clear
// refusal (a message, the row kept for correction) or an accepted value; none crashes or
// leaves a row in the file that the program could not read back.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>

#include "fontes/controler/Controller.Ordem.h"
#include "fontes/dados/uDM.h"
#include "fontes/views/Clientes.h"
#include "fontes/views/Ordem.h"
#include "fontes/views/Principal.h"
#include "fontes/views/Servicos.h"
#include "fontes/views/Usuarios.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DBEdits.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSetModel.h"
#include "tests/fontes/views/DemoShopTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/UiTyping.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "tools/AdminDatabase.h"
#include "tools/ServerConfigWriter.h"

namespace {

using reliability::IntegrityCheck;
using reliability::RawDb;

// Ten thousand characters, forty times the 255-character limit that the refusals below report.
const QString kHuge = QString(10000, QChar(0x00E7));  // "ççç…", ten thousand of them

using uitest::TypeInto;

// Replaces a box's text the way an operator does with a long one: select all, paste.
void Paste(QLineEdit* box, const QString& text) {
  box->setFocus();
  // Selecting everything first makes the paste replace the box's whole text rather than insert at
  // the cursor.
  box->selectAll();
  QGuiApplication::clipboard()->setText(text);
  // Ctrl+V goes through the box's own key handling, so the paste meets whatever limits the box
  // applies to an operator.
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

class WindowInputTest : public DemoShopTest {
 protected:
  void TearDown() override {
    // The base teardown runs first, so the integrity check sees the file as the shop fixture
    // leaves it.
    DemoShopTest::TearDown();
    EXPECT_EQ(IntegrityCheck(database_), QStringLiteral("ok"));
  }
  // Opens a RawDb on the database path for each call and returns the first value of the query.
  QString Db(const QString& sql) { return RawDb(database_).Scalar(sql); }

  // Held for the whole fixture, so the cases below use comma decimals and day/month/year dates.
  rtl::ScopedFormatSettings settings_{TFormatSettings::PtBR()};
  // Each step clears the recorder before acting, so its size counts only that step's messages.
  reliability::BoxRecorder boxes_;
};

TEST_F(WindowInputTest, RegisterBoxesRefuseTenThousandCharactersAndKeepTheRow) {
  const struct {
    const char* window;
    std::function<TCustomDBEdit*()> open;  // opens the window, gives the box
    const char* table;
  } boxes[] = {
      {"Clientes: nome",
       [] {
         // The click must open the form before the form pointer is read, so the lambda does both
         // in that order.
         QTest::mouseClick(fPrincipal->dxBarLargeButton4, Qt::LeftButton);
         return static_cast<TCustomDBEdit*>(fClientes->cxDBTextEdit1);
       },
       "Clientes"},
      {"Clientes: telefone",
       [] {
         QTest::mouseClick(fPrincipal->dxBarLargeButton4, Qt::LeftButton);
         return static_cast<TCustomDBEdit*>(fClientes->cxDBTextEdit2);
       },
       "Clientes"},
      {"Serviços: descrição",
       [] {
         QTest::mouseClick(fPrincipal->dxBarLargeButton5, Qt::LeftButton);
         return static_cast<TCustomDBEdit*>(fServicos->cxDBTextEdit1);
       },
       "Servicos"},
      {"Usuários: login",
       [] {
         QTest::mouseClick(fPrincipal->dxBarLargeButton6, Qt::LeftButton);
         return static_cast<TCustomDBEdit*>(fUsuarios->cxDBTextEdit1);
       },
       "Users"},
      {"Usuários: senha",
       [] {
         QTest::mouseClick(fPrincipal->dxBarLargeButton6, Qt::LeftButton);
         return static_cast<TCustomDBEdit*>(fUsuarios->cxDBTextEdit3);
       },
       "Users"},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.window);
    // A snapshot of every table taken before the window is touched; both refusals must leave it
    // identical.
    const QStringList before = reliability::TableContents(database_);
    TCustomDBEdit* box = b.open();
    ASSERT_NE(box, nullptr);
    // The box's top-level window must be a register form, because the test needs its navigator.
    auto* form = qobject_cast<TRegisterForm*>(box->window());
    ASSERT_NE(form, nullptr);
    // The State of this data set tells whether the row is still in insert or edit mode after the
    // refusal.
    TDataSet* ds = box->Field()->DataSet();
    // Each box is tried on a fresh row from Insert and on the first existing row, which the paste
    // must put into edit mode.
    for (const bool inserting : {true, false}) {
      SCOPED_TRACE(inserting ? "new row" : "row 1");
      boxes_.boxes.clear();
      if (inserting)
        QTest::mouseClick(form->DBNavigator1->Button(nbInsert), Qt::LeftButton);
      else
        ds->First();
      Paste(box, kHuge);
      QTest::mouseClick(form->DBNavigator1->Button(nbPost), Qt::LeftButton);
      // Exactly one message is allowed, so a second box shown after the length refusal fails the
      // test.
      ASSERT_EQ(boxes_.boxes.size(), 1u) << "a refusal is shown";
      EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("255 caracteres")))
          << boxes_.boxes[0].text.toStdString();
      // The row stays in insert or edit mode with the pasted text; browse here would mean the text
      // was dropped or posted.
      EXPECT_EQ(ds->State(), inserting ? dsInsert : dsEdit) << "the row stays for correction";
      EXPECT_EQ(box->text(), kHuge);
      // Unchanged tables show that nothing was cut to 255 and stored behind the message.
      EXPECT_EQ(reliability::TableContents(database_), before);
      // Cancel ends the edit so the next round starts from browse, and the state check confirms
      // it.
      QTest::mouseClick(form->DBNavigator1->Button(nbCancel), Qt::LeftButton);
      EXPECT_EQ(ds->State(), dsBrowse);
    }
    form->Close();
    // Closing the form and running the deferred deletes destroys it, so the next entry opens its
    // window afresh.
    uitest::ProcessDeferredDeletes();
  }
}

class EditorInputTest : public WindowInputTest {
 protected:
  // Runs the editor on order 3, acts, saves, and closes it.
  void Alterar(const std::function<void(TfOrdem&)>& act) {
    TControllerOrdem controller(&app_);
    // Order 3 is fixed, so the file checks after each test query OrdensServico id 3 and itens_os
    // os_id 3.
    uitest::RunWindow<TfOrdem>([&] { controller.Alterar(3); }, act);
  }
  static QLineEdit* Box(const TfOrdem& f, const char* name) {
    auto* box = f.findChild<QLineEdit*>(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot return from a function with a value;
    // a missing box is reported and null is returned.
    EXPECT_NE(box, nullptr) << name;
    return box;
  }
  // Leaves the box, which writes its text into the field or reports the refusal.
  static void Leave(QLineEdit* box) {
    QTest::keyClick(box, Qt::Key_Tab);
    // Tab moves focus out, and processEvents lets the commit handler and any message box run
    // before the field is checked.
    QApplication::processEvents();
  }
};

// The order row's stored dates are dates the program reads back, whatever was typed.
bool StoredDatesReadable(const QString& path) {
  // Matches stored text such as 9999-12-31 00:00:00 or 2024-01-01 10:00:00.000; a typed 31/02/2024
  // or a five-digit year does not match.
  const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d{3})?$"));
  for (const QString& row :
       RawDb(path).Rows(QStringLiteral("SELECT dt_entrada, dt_saida FROM OrdensServico WHERE id = 3")))
    for (const QString& value : row.split(QLatin1Char('|')))
      if (value != QLatin1String("NULL") && !date.match(value).hasMatch()) return false;
  return true;
}

TEST_F(EditorInputTest, DateBoxesTakeARealDateOrRefuseIt) {
  // The box keeps every character typed; the text is a real date or it is refused, never
  // changed into another date.
  const struct {
    const char* typed;
    // The refused cases include 31 February, 29 February of the non-leap 2023, year 0 and a
    // five-digit year; 01/01/0001 and 31/12/9999 are the accepted ends.
    const char* accepted;  // nullptr: refused
  } cases[] = {
      {"99/99/9999", nullptr},  {"31/02/2024", nullptr},      {"00/00/0000", nullptr},
      {"01/01/0000", nullptr},  {"29/02/2023", nullptr},      {"ab/cd/efgh", nullptr},
      {"31/12/99999", nullptr}, {"01/01/0001", "01/01/0001"}, {"-1/-1/-1", nullptr},
      {"1/1/-1", nullptr},      {"31/12/9999", "31/12/9999"},
  };
  Alterar([&](TfOrdem& f) {
    QLineEdit* box = Box(f, "_eDtSaida");
    TField* field = f.dsOrdem->DataSet()->FieldByName(QStringLiteral("dt_saida"));
    // The operator types into the active window.
    f.activateWindow();
    box->setFocus();
    // Focus and processed events before typing, so the first key reaches the box.
    QApplication::processEvents();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      boxes_.boxes.clear();
      // The field before this case; a refusal must leave exactly this value.
      const QString before = field->AsString();
      TypeInto(box, QString::fromLatin1(c.typed));
      const QString kept = box->text();
      EXPECT_EQ(kept, QString::fromLatin1(c.typed)) << "nothing typed is dropped";
      Leave(box);
      if (c.accepted == nullptr) {
        ASSERT_EQ(boxes_.boxes.size(), 1u) << "refused with a message";
        EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("não é uma data válida")))
            << boxes_.boxes[0].text.toStdString();
        EXPECT_EQ(field->AsString(), before) << "the field keeps its value";
        EXPECT_EQ(box->text(), kept) << "the typing stays for correction";
        // Escape ends the refused input before the next case types.
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        EXPECT_TRUE(boxes_.boxes.empty());
        EXPECT_EQ(field->AsString(), QString::fromLatin1(c.accepted));
        // After an accepted date Tab has moved focus away, so focus is put back for the next case.
        box->setFocus();
      }
    }
    boxes_.boxes.clear();
    f._btnSalvar->click();
    // Saving shows no message, because the last case that reached the field was the accepted
    // 31/12/9999.
    EXPECT_TRUE(boxes_.boxes.empty());
  });
  EXPECT_TRUE(StoredDatesReadable(database_));
  // The last accepted date, 31/12/9999, is the value stored, as year 9999, month 12, day 31.
  EXPECT_EQ(Db(QStringLiteral("SELECT date(dt_saida) FROM OrdensServico WHERE id = 3")),
            QStringLiteral("9999-12-31"));
}

TEST_F(EditorInputTest, TheTotalBoxTakesTheLocalesFormOrRefusesTheText) {
  const struct {
    const char* name;
    QString text;
    // Expected values show the field's own form: typed 12,50 becomes 12,5, and grouped 1.234,56
    // becomes 1234,56.
    const char* accepted;  // the field afterwards; nullptr: refused with a message
  } inputs[] = {
      {"letters", QStringLiteral("abcXYZ"), nullptr},
      {"letters among digits", QStringLiteral("12a3,4b5"), nullptr},
      {"negative", QStringLiteral("-50,25"), "-50,25"},
      {"ten thousand digits, beyond the currency range", QString(10000, QLatin1Char('9')), nullptr},
      {"beyond the currency range", QStringLiteral("1e308"), nullptr},
      {"a point among the decimals", QStringLiteral("12.50"), nullptr},
      {"decimal comma", QStringLiteral("12,50"), "12,5"},
      {"thousands grouped", QStringLiteral("1.234,56"), "1234,56"},
  };
  Alterar([&](TfOrdem& f) {
    QLineEdit* box = Box(f, "_eVlrTotal");
    TField* field = f.dsOrdem->DataSet()->FieldByName(QStringLiteral("vlr_total"));
    f.activateWindow();
    box->setFocus();
    QApplication::processEvents();
    for (const auto& input : inputs) {
      SCOPED_TRACE(input.name);
      boxes_.boxes.clear();
      const QString before = field->AsString();
      TypeInto(box, input.text);
      // Nothing typed may be lost before leaving, not even letters or ten thousand digits.
      EXPECT_EQ(box->text(), input.text) << "nothing typed is dropped";
      Leave(box);
      if (input.accepted == nullptr) {
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("não é um valor válido")))
            << boxes_.boxes[0].text.toStdString();
        EXPECT_EQ(field->AsString(), before);
        EXPECT_EQ(box->text(), input.text) << "the typing stays for correction";
        // Escape ends the refused text so the next input starts afresh.
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        EXPECT_TRUE(boxes_.boxes.empty());
        EXPECT_EQ(field->AsString(), QString::fromLatin1(input.accepted));
        // After an accepted value Tab has moved focus away, so focus returns for the next input.
        box->setFocus();
      }
    }
    boxes_.boxes.clear();
    f._btnSalvar->click();
    EXPECT_TRUE(boxes_.boxes.empty());
    // Browse after the save means the order was posted, not left in edit.
    EXPECT_EQ(f.dsOrdem->DataSet()->State(), dsBrowse);
  });
  // A number in the file, not text.
  EXPECT_EQ(
      Db(QStringLiteral(
          "SELECT vlr_total = 1234.56 AND typeof(vlr_total) <> 'text' FROM OrdensServico WHERE id = 3")),
      QStringLiteral("1"));
}

TEST_F(EditorInputTest, ItemCellsTakeNegativeQuantitiesAndRefuseWhatDoesNotFit) {
  const QString kHugeCut = kHuge.left(255);  // a pasted text is cut to the column's size
  // Expected numbers are SQLite's text for a real, so -3 reads back as -3.0 and -10,5 as -10.5.
  const struct {
    const char* field;
    QString text;
    // Points to a QString because the cut text is not a literal; with storedText null too, the
    // cell is refused.
    const QString* stored;  // the file afterwards; nullptr: refused with a message
    const char* storedText;
  } cells[] = {
      {"item_qtde", QStringLiteral("-3"), nullptr, "-3.0"},
      {"item_qtde", QStringLiteral("abc"), nullptr, nullptr},
      {"item_vlr", QStringLiteral("-10,5"), nullptr, "-10.5"},
      {"item_vlr", QString(10000, QLatin1Char('9')), nullptr, nullptr},
      {"produto_descricao", kHuge, &kHugeCut, nullptr},
  };
  Alterar([&](TfOrdem& f) {
    TDataSet* itens = f.dsItensOS->DataSet();
    TDBGrid* grid = f.DBGrid1;
    // Checked after each cell, so neither a refusal nor a cancel adds or removes an item row.
    const int items = itens->RecordCount();
    ASSERT_GT(items, 0);
    f.activateWindow();
    for (const auto& cell : cells) {
      SCOPED_TRACE(cell.field);
      boxes_.boxes.clear();
      itens->First();
      // Always the first item; its id keys the direct query that compares the stored value before
      // and after.
      const QString id = itens->FieldByName(QStringLiteral("id"))->AsString();
      const QString sql =
          QStringLiteral("SELECT %1 FROM itens_os WHERE id = %2").arg(QLatin1String(cell.field), id);
      const QString storedBefore = Db(sql);
      // Negative when the grid shows no column for the field.
      const int column = grid->ColumnOfField(QString::fromLatin1(cell.field));
      ASSERT_GE(column, 0);
      const QModelIndex index = grid->model()->index(0, column);
      grid->setFocus();
      grid->setCurrentIndex(index);
      grid->edit(index);
      auto* editor = qobject_cast<QLineEdit*>(grid->CellEditor());
      ASSERT_NE(editor, nullptr);
      // Long texts are pasted and short ones typed key by key, so a 10,000-character case doesn't
      // need 10,000 key events.
      if (cell.text.size() > 100)
        Paste(editor, cell.text);
      else
        TypeInto(editor, cell.text);
      QTest::keyClick(editor, Qt::Key_Return);
      QApplication::processEvents();
      // If Return left the row in edit, the navigator's Post forces the write that a refusal must
      // stop.
      if (itens->State() != dsBrowse) QTest::mouseClick(f.DBNavigator1->Button(nbPost), Qt::LeftButton);
      const bool refused = cell.stored == nullptr && cell.storedText == nullptr;
      if (refused) {
        ASSERT_FALSE(boxes_.boxes.empty()) << "refused with a message";
        EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("não é um valor válido para")))
            << boxes_.boxes[0].text.toStdString();
        EXPECT_EQ(Db(sql), storedBefore) << "nothing stored";
        // Cancel discards the refused edit so the next cell starts from browse.
        itens->Cancel();
      } else {
        EXPECT_TRUE(boxes_.boxes.empty());
        EXPECT_EQ(itens->State(), dsBrowse);
        EXPECT_EQ(Db(sql), cell.stored != nullptr ? *cell.stored : QString::fromLatin1(cell.storedText));
      }
      // The item count must stay the same after both accepted and refused cells.
      EXPECT_EQ(itens->RecordCount(), items);
    }
  });
  // Every item of order 3 still reads back, with numbers where numbers belong.
  for (const QString& row : RawDb(database_).Rows(
           QStringLiteral("SELECT typeof(item_qtde), typeof(item_vlr), typeof(item_subtotal), "
                          "length(produto_descricao) <= 255 FROM itens_os WHERE os_id = 3")))
    EXPECT_FALSE(row.contains(QStringLiteral("text"))) << row.toStdString();
}

}  // namespace
