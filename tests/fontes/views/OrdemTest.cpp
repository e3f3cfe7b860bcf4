/*
 * Exercises the service-order editor TfOrdem against a freshly created SQLite demo database. The
 * tests cover layout, accessibility, focus order, field formats, save and cancel states, subtotal
 * rounding and range checks, linking items to their order, and failed saves. SetUp fixes the clock
 * so that default dates can be predicted, creates the database and server config in a temporary
 * folder, and creates DM. Each test opens the editor through TControllerOrdem (Alterar or Incluir)
 * or through the form factory, and acts on it inside the RunEditor callback while it is shown.
 * Afterwards, queries check what was stored. OrdemMapTest builds the editor's five named data sets
 * itself to test the factory path.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "fontes/componentes/Factory.Forms.h"
#include "fontes/controler/Controller.Ordem.h"
#include "fontes/dados/uDM.h"
#include "fontes/views/Ordem.h"
#include "platform/db/ADODataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdits.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookup.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Fonts.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/UiTyping.h"
#include "tests/support/TestSupport.h"
#include "tools/AdminDatabase.h"
#include "tools/ServerConfigWriter.h"

namespace {

// Holds the time FixedClock returns once SetUp installs it as the rtl clock. Tests move it forward
// to tell newly written stamps from kept ones.
QDateTime clockNow;
QDateTime FixedClock() {
  return clockNow;
}

// Formats a TDateTime to whole seconds, giving comparable strings such as "2031-05-06 07:08:09".
QString Stamp(TDateTime value) {
  return rtl::ToQDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Looks up a child by object name. A missing child records a non-fatal failure and gives nullptr,
// so callers that go on must allow for it; the layout loops below skip such controls.
template <class W>
W* Find(const TfOrdem& form, const char* name) {
  W* widget = form.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

QPushButton* Salvar(const TfOrdem& f) {
  return Find<QPushButton>(f, "_btnSalvar");
}
QPushButton* Cancelar(const TfOrdem& f) {
  return Find<QPushButton>(f, "_btnCancelar");
}
TDataSet* Ordem(const TfOrdem& f) {
  return f.dsOrdem->DataSet();
}
TDataSet* Itens(const TfOrdem& f) {
  return f.dsItensOS->DataSet();
}
TField* Field(TDataSet* ds, const char* name) {
  return ds->FieldByName(QString::fromLatin1(name));
}

// Checks both Qt's top-level widgets and the Application's owned components. An editor still
// present in either list counts as alive.
bool EditorAlive() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TfOrdem*>(w) != nullptr) return true;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (Application->Component(i)->ClassName() == TfOrdem::StaticClassName()) return true;
  return false;
}

// The demonstration database: 8 orders, order 3 (client 3, delivered by user 1) with two items,
// 4 users, 8 clients.
class OrdemTest : public ::testing::Test {
 protected:
  // Sets the clock to 2031-05-06 07:08:09 for every test, builds the database in the test folder,
  // and writes the server config there. Only then is DM created, and its connection must be open.
  void SetUp() override {
    clockNow = QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9));
    rtl::SetClockSource(&FixedClock);
    database_ = exe_.FilePath(QStringLiteral("quorvel.db"));
    admin::CreateDatabase(database_, QString(), true, false);
    admin::WriteServerConfig(exe_.Folder(), database_, QString(), false);
    app_.CreateForm(DM);
    ASSERT_TRUE(DM->ADO->Connected());
  }
  // Releases forms queued for deletion, then restores the real clock by passing nullptr, so later
  // tests see real time.
  void TearDown() override {
    uitest::ProcessDeferredDeletes();
    rtl::SetClockSource(nullptr);
  }

  // Returns an opened data set on DM's connection, owned by the returned pointer.
  std::unique_ptr<TADODataSet> Query(const QString& sql) {
    auto ds = std::make_unique<TADODataSet>();
    ds->SetConnection(DM->ADO);
    ds->SetCommandText(sql);
    ds->Open();
    return ds;
  }
  // Reads the first column of the first row as an integer. It serves both COUNT(*) queries and
  // single stored values.
  int Count(const QString& sql) { return Query(sql)->Fields(0)->AsInteger(); }
  // Returns every column of the first row as text, so a whole row can be compared before and after
  // a change.
  QStringList Row(const QString& sql) {
    auto ds = Query(sql);
    QStringList values;
    for (int i = 0; i < ds->FieldCount(); ++i) values << ds->Fields(i)->AsString();
    return values;
  }

  // Runs the editor that open() shows, acting on it once it is up, then closes it.
  void RunEditor(const std::function<void()>& open, const std::function<void(TfOrdem&)>& act) {
    uitest::RunWindow<TfOrdem>(open, act);
  }
  // The controller exists only for this call and opens the editor on order id.
  void Alterar(int id, const std::function<void(TfOrdem&)>& act) {
    TControllerOrdem controller(&app_);
    RunEditor([&] { controller.Alterar(id); }, act);
  }
  void Incluir(const std::function<void(TfOrdem&)>& act) {
    TControllerOrdem controller(&app_);
    RunEditor([&] { controller.Incluir(); }, act);
  }

  // Declared before app_ and boxes_, so the temporary folder exists while they are built and
  // outlives them when members are destroyed in reverse order.
  testsupport::ScopedExeFolder exe_;
  QString database_;
  TApplication app_;
  // Collects the message boxes shown during a test. Tests assert that it is empty or read the
  // texts.
  uitest::BoxRecorder boxes_;
};

TEST_F(OrdemTest, WindowAndControlsAreLaidOutAsDesigned) {
  Alterar(3, [](TfOrdem& f) {
    EXPECT_EQ(f.Caption(), QStringLiteral("Ordem de Serviço"));
    EXPECT_EQ(f.objectName(), QStringLiteral("fOrdem"));
    EXPECT_EQ(f.size(), QSize(859, 567));
    EXPECT_EQ(f.minimumSize(), f.maximumSize()) << "fixed size";
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(f.font(), ui::WindowFont());

    const struct {
      const char* name;
      QRect geometry;  // height 0: not fixed by the design
    } controls[] = {
        {"_eCodigo", {24, 38, 121, 21}},      {"DBLookupComboBox1", {24, 78, 350, 21}},
        {"_boxRecebido", {24, 119, 273, 21}}, {"_boxEntregue", {311, 119, 273, 21}},
        {"_eDtEntrega", {24, 160, 145, 0}},   {"_eDtSaida", {185, 160, 145, 0}},
        {"_eVlrTotal", {24, 203, 121, 0}},    {"_eAdd", {24, 248, 121, 0}},
        {"_eAlt", {176, 251, 121, 0}},        {"DBGrid1", {0, 289, 859, 209}},
        {"DBNavigator1", {0, 498, 859, 25}},  {"Panel1", {0, 523, 859, 44}},
        {"_btnCancelar", {690, 9, 75, 25}},   {"_btnSalvar", {771, 9, 75, 25}},
    };
    for (const auto& c : controls) {
      QWidget* w = Find<QWidget>(f, c.name);
      // The missing control already failed inside Find, so it is skipped here.
      if (w == nullptr) continue;
      QRect actual = w->geometry();
      // Entries with height 0 ignore the actual height and compare position and width only.
      if (c.geometry.height() == 0) actual.setHeight(0);
      EXPECT_EQ(actual, c.geometry) << c.name;
      EXPECT_EQ(w->accessibleDescription(), QString::fromLatin1(c.name));
      // Every control except a push button must carry a non-empty accessible name.
      EXPECT_FALSE(w->accessibleName().isEmpty() && qobject_cast<QPushButton*>(w) == nullptr) << c.name;
    }
    EXPECT_EQ(Find<QWidget>(f, "_chkStatus")->pos(), QPoint(176, 38));
    EXPECT_EQ(Find<QCheckBox>(f, "_chkStatus")->text(), QStringLiteral("Ativo"));
    EXPECT_EQ(Find<QWidget>(f, "Panel1")->palette().color(QPalette::Window), QColor(Qt::white));

    const struct {
      const char* name;
      const char* text;
      QPoint pos;
    } labels[] = {
        {"Label1", "Código", {24, 21}},
        {"Label2", "Cliente", {24, 64}},
        {"Label3", "Recebido por", {24, 105}},
        {"Label4", "Entregue por", {311, 105}},
        {"Label5", "Data de entrada", {24, 144}},
        {"Label6", "Data de Saída", {185, 144}},
        {"Label7", "Valor Total", {24, 184}},
        {"Label8", "Criado em", {24, 232}},
        {"Label9", "Última alteração", {178, 232}},
        {"Label10", "Total do Itens", {311, 255}},
    };
    for (const auto& l : labels) {
      QLabel* label = Find<QLabel>(f, l.name);
      if (label == nullptr) continue;
      EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
      EXPECT_EQ(label->pos(), l.pos) << l.name;
      // The label must be at least as wide as its text needs, so the text is not cut off.
      EXPECT_GE(label->width(), label->sizeHint().width()) << l.name << " is clipped";
    }
    EXPECT_EQ(Find<QWidget>(f, "_boxEntregue")->accessibleName(), QStringLiteral("Entregue por"));

    for (const char* name : {"_btnCancelar", "_btnSalvar"}) {
      auto* b = Find<QPushButton>(f, name);
      EXPECT_FALSE(b->icon().isNull()) << name;
      EXPECT_EQ(b->iconSize(), QSize(16, 16));
    }
    EXPECT_EQ(Salvar(f)->text(), QStringLiteral("&Salvar"));
    EXPECT_EQ(Cancelar(f)->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(f.CancelButton(), Cancelar(f));
    EXPECT_FALSE(Find<QWidget>(f, "_eAdd")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(f, "_eAlt")->isEnabled());
    auto* navigator = Find<TDBNavigator>(f, "DBNavigator1");
    EXPECT_EQ(navigator->VisibleButtons(), kAllNavButtons);
    EXPECT_TRUE(navigator->ConfirmDelete());
    EXPECT_EQ(navigator->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(Find<TDBGrid>(f, "DBGrid1")->ConfirmDelete());
    EXPECT_TRUE(Find<TDBGrid>(f, "DBGrid1")->Options() & dgEditing);
  });
}

// Each lookup box, and the typing box inside it that takes the focus, is announced by
// its label.
TEST_F(OrdemTest, LookupBoxesAreNamedByTheirLabels) {
  Alterar(3, [](TfOrdem& f) {
    const struct {
      const char* box;
      const char* label;
      const char* caption;
    } boxes[] = {{"DBLookupComboBox1", "Label2", "Cliente"},
                 {"_boxRecebido", "Label3", "Recebido por"},
                 {"_boxEntregue", "Label4", "Entregue por"}};
    for (const auto& b : boxes) {
      SCOPED_TRACE(b.box);
      auto* box = Find<QComboBox>(f, b.box);
      const QString caption = QString::fromUtf8(b.caption);
      EXPECT_EQ(Find<QLabel>(f, b.label)->buddy(), box);
      // Qt names a combo box by its value on Linux; the label comes as its "labelled by".
      bool labelled = false;
      // Searches the accessibility relations for the box's own label among the label relations.
      for (const auto& [other, relation] :
           QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label))
        labelled = labelled || other->object() == Find<QLabel>(f, b.label);
      EXPECT_TRUE(labelled);
      ASSERT_NE(box->lineEdit(), nullptr);
      EXPECT_EQ(QAccessible::queryAccessibleInterface(box->lineEdit())->text(QAccessible::Name), caption);
    }
  });
}

TEST_F(OrdemTest, FocusStartsOnEntradaAndFollowsTheDesignedOrder) {
  Alterar(3, [](TfOrdem& f) {
    const QStringList order = {"_eDtEntrega",  "_eVlrTotal",        "_eDtSaida",    "_chkStatus",
                               "_eCodigo",     "_boxEntregue",      "_boxRecebido", "_btnSalvar",
                               "_btnCancelar", "DBLookupComboBox1", "DBGrid1"};
    QWidget* first = Find<QWidget>(f, "_eDtEntrega");
    EXPECT_EQ(f.focusWidget(), first);
    QStringList seen;
    QWidget* w = first;
    // Walks the focus chain once, starting from the first widget, and records the listed names in
    // the order they are first seen. Inner widgets that are not listed are ignored. The loop stops
    // when it wraps around to the start or meets a null link.
    do {
      if (order.contains(w->objectName()) && !seen.contains(w->objectName())) seen << w->objectName();
      w = w->nextInFocusChain();
    } while (w != first && w != nullptr);
    EXPECT_EQ(seen, order);
  });
}

TEST_F(OrdemTest, FieldsAreLabelledFormattedAndTheGridShowsTheItemsColumns) {
  Alterar(3, [](TfOrdem& f) {
    TDataSet* ordem = Ordem(f);
    const QStringList labels = {"Código",       "Cliente", "Usuários",  "Entrada", "Vlr Total",
                                "Quem recebeu", "Saída",   "dt_create", "dt_alt",  "Ativo"};
    // Labels are matched by field position, so the list follows the column order of the order's
    // query.
    for (int i = 0; i < ordem->FieldCount(); ++i) EXPECT_EQ(ordem->Fields(i)->DisplayLabel(), labels[i]);
    EXPECT_FALSE(Field(ordem, "dt_create")->Visible());
    EXPECT_FALSE(Field(ordem, "dt_alt")->Visible());
    EXPECT_EQ(Field(ordem, "id")->DisplayFormat(), QStringLiteral("00000"));
    EXPECT_EQ(Field(ordem, "vlr_total")->DisplayFormat(), QStringLiteral(",0.00"));
    EXPECT_TRUE(Field(ordem, "cliente_id")->DisplayFormat().isEmpty());
    EXPECT_EQ(f.dsCliente->DataSet()->Fields(1)->DisplayLabel(), QStringLiteral("Nome"));
    EXPECT_EQ(f.dsUserEntregue->DataSet()->Fields(0)->DisplayLabel(), QStringLiteral("Código"));
    EXPECT_EQ(Find<QLineEdit>(f, "_eCodigo")->text(), QStringLiteral("00003"));

    TDataSet* itens = Itens(f);
    EXPECT_TRUE(Field(itens, "os_id")->Required());
    EXPECT_EQ(Field(itens, "id")->ProviderFlags(), unsigned(pfInUpdate | pfInWhere | pfInKey));
    EXPECT_EQ(Field(itens, "produto_descricao")->DisplayWidth(), 40);
    EXPECT_EQ(Field(itens, "item_qtde")->DisplayFormat(), QStringLiteral(",0.00"));
    // The items follow the current order through a master-detail link: the items' os_id matches
    // the order's id.
    EXPECT_EQ(itens->DataSource(), f.dsOrdem);
    EXPECT_EQ(itens->IndexFieldNames().toLower(), QStringLiteral("os_id"));
    EXPECT_EQ(itens->MasterFields().toLower(), QStringLiteral("id"));

    auto* grid = Find<TDBGrid>(f, "DBGrid1");
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Código", "Serviço", "Descr. Produto", "Vlr Unit.", "Qtde", "Desconto",
                                    "SubTotal"}));
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // Column 3 (Vlr Unit.) of the first item must show 120 formatted with ",0.00".
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), rtl::FormatFloat(QStringLiteral(",0.00"), 120.0));
  });
}

TEST_F(OrdemTest, SalvarAndCancelarSwapWithTheOrderState) {
  Alterar(3, [this](TfOrdem& f) {
    EXPECT_TRUE(Salvar(f)->isEnabled());
    // An existing order opens in edit state, with Salvar enabled and Cancelar disabled. After a
    // save, the two swap.
    EXPECT_FALSE(Cancelar(f)->isEnabled());

    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible()) << "Esc changes nothing";
    EXPECT_EQ(Ordem(f)->State(), dsEdit);

    Salvar(f)->click();
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_EQ(Ordem(f)->State(), dsBrowse);
    EXPECT_FALSE(Salvar(f)->isEnabled());
    EXPECT_TRUE(Cancelar(f)->isEnabled());

    // Cancelar in browse state keeps the window open and the state unchanged.
    Cancelar(f)->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Ordem(f)->State(), dsBrowse);

    // Typing one digit into the total puts the order back into edit state and swaps the buttons
    // again.
    QTest::keyClick(Find<QWidget>(f, "_eVlrTotal"), Qt::Key_5);
    EXPECT_EQ(Ordem(f)->State(), dsEdit);
    EXPECT_TRUE(Salvar(f)->isEnabled());
    EXPECT_FALSE(Cancelar(f)->isEnabled());
  });
}

TEST_F(OrdemTest, ANewOrderShowsItsDefaults) {
  Incluir([](TfOrdem& f) {
    TDataSet* ordem = Ordem(f);
    EXPECT_EQ(ordem->State(), dsInsert);
    // Each of the four dates defaults to the fixed clock. vlr_total starts at 0 rather than null,
    // and the status box starts checked.
    for (const char* date : {"dt_entrada", "dt_saida", "dt_create", "dt_alt"})
      EXPECT_EQ(Stamp(Field(ordem, date)->AsDateTime()), QStringLiteral("2031-05-06 07:08:09")) << date;
    EXPECT_FALSE(Field(ordem, "vlr_total")->IsNull());
    EXPECT_EQ(Field(ordem, "vlr_total")->AsFloat(), 0.0);
    EXPECT_TRUE(Find<QCheckBox>(f, "_chkStatus")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(f, "_eDtEntrega")->text(), rtl::DateToStr(rtl::ToDateTime(clockNow)));
    EXPECT_TRUE(Salvar(f)->isEnabled());
    EXPECT_FALSE(Cancelar(f)->isEnabled());
  });
}

TEST_F(OrdemTest, SubtotalCountsWholeAmountsRoundedHalfToEven) {
  const struct {
    // Each amount is rounded half to even to a whole number before (valor − desconto) × qtde. So
    // 10.50 → 10 and ×2 gives 20; 11.50 → 12; qtde 2.5 → 2 and 3.5 → 4; −2.5 → −2. An empty
    // discount counts as 0, and 2147483647 still fits.
    double valor, desconto, qtde;  // a negative discount stands for an empty one
    int subtotal;
  } cases[] = {
      {10.50, 0.50, 1, 10}, {10.50, 0, 2, 20}, {11.50, 0, 1, 12}, {10, 0, 2.5, 20},
      {10, 0, 3.5, 40},     {10, -1, 3, 30},   {-2.5, 0, 1, -2},  {2147483647, 0, 1, 2147483647},
  };
  Alterar(3, [&](TfOrdem& f) {
    TDataSet* itens = Itens(f);
    for (const auto& c : cases) {
      itens->Append();
      Field(itens, "item_vlr")->SetAsFloat(c.valor);
      if (c.desconto < 0)
        Field(itens, "item_desconto")->Clear();
      else
        Field(itens, "item_desconto")->SetAsFloat(c.desconto);
      Field(itens, "item_qtde")->SetAsFloat(c.qtde);
      itens->Post();
      EXPECT_EQ(Field(itens, "item_subtotal")->AsFloat(), c.subtotal) << c.valor << " " << c.qtde;
      const int id = Field(itens, "id")->AsInteger();
      // Reads the stored subtotal back from the table, confirming that the posted value reached
      // the database and not only the field.
      EXPECT_EQ(Count(QStringLiteral("SELECT item_subtotal FROM itens_os WHERE id = %1").arg(id)),
                c.subtotal);
    }
  });
}

// A pt_BR-style number ("1.234,56") in the separators of the running locale.
QString InLocale(const char* ptBR) {
  const TFormatSettings& fs = rtl::FormatSettings();
  QString out;
  for (const char c : std::string(ptBR))
    out += c == '.' ? fs.ThousandSeparator : c == ',' ? fs.DecimalSeparator : QChar(QLatin1Char(c));
  return out;
}

TEST_F(OrdemTest, TheTotalAndAnItemTypedInTheLocalesFormAreStored) {
  Alterar(3, [&](TfOrdem& f) {
    f.activateWindow();
    auto* total = Find<QLineEdit>(f, "_eVlrTotal");
    total->setFocus();
    // Lets activation and focus take effect before any keys are typed.
    QApplication::processEvents();
    uitest::TypeInto(total, InLocale("1.234,56"));
    // Tab leaves the edit box, so the typed text is written to vlr_total.
    QTest::keyClick(total, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(Field(Ordem(f), "vlr_total")->AsFloat(), 1234.56);

    // An item typed cell by cell into the grid: 10,50 less 0,50, one of it.
    Find<TDBNavigator>(f, "DBNavigator1")->Button(nbInsert)->click();
    TDataSet* itens = Itens(f);
    ASSERT_EQ(itens->State(), dsInsert);
    TDBGrid* grid = Find<TDBGrid>(f, "DBGrid1");
    for (const auto& [name, typed] :
         {std::pair{"item_vlr", "10,50"}, {"item_desconto", "0,50"}, {"item_qtde", "1"}}) {
      SCOPED_TRACE(name);
      const QModelIndex index =
          grid->model()->index(grid->currentIndex().row(), grid->ColumnOfField(QString::fromLatin1(name)));
      grid->setFocus();
      grid->setCurrentIndex(index);
      grid->edit(index);
      auto* editor = qobject_cast<QLineEdit*>(grid->CellEditor());
      ASSERT_NE(editor, nullptr);
      uitest::TypeInto(editor, InLocale(typed));
      QTest::keyClick(editor, Qt::Key_Return);
      QApplication::processEvents();
    }
    // Return on the last cell may already have posted the row, so Post is clicked only when the
    // row is still being edited.
    if (itens->State() != dsBrowse) Find<TDBNavigator>(f, "DBNavigator1")->Button(nbPost)->click();
    ASSERT_EQ(itens->State(), dsBrowse);
    // 10,50 less 0,50, times one, gives 10.
    EXPECT_EQ(Field(itens, "item_subtotal")->AsFloat(), 10.0);
    Salvar(f)->click();
    EXPECT_EQ(Ordem(f)->State(), dsBrowse);
  });
  // Runs after the editor has closed and shows that Salvar stored both the total and the new item.
  EXPECT_EQ(Query(QStringLiteral("SELECT vlr_total FROM OrdensServico WHERE id = 3"))->Fields(0)->AsFloat(),
            1234.56);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM itens_os WHERE os_id = 3 AND item_vlr = 10.5 AND "
                                 "item_desconto = 0.5 AND item_qtde = 1 AND item_subtotal = 10")),
            1);
}

TEST_F(OrdemTest, AnAmountOrSubtotalBeyond32BitsIsRefusedAndNotStored) {
  const struct {
    double valor, desconto, qtde;
  } cases[] = {
      {2147483648.0, 0, 1}, {-2147483649.0, 0, 1}, {1, 0, 1e20}, {100000, 0, 100000}, {2147483647, -1, 1},
  };
  Alterar(3, [&](TfOrdem& f) {
    TDataSet* itens = Itens(f);
    for (const auto& c : cases) {
      itens->Append();
      Field(itens, "item_vlr")->SetAsFloat(c.valor);
      Field(itens, "item_desconto")->SetAsFloat(c.desconto);
      Field(itens, "item_qtde")->SetAsFloat(c.qtde);
      try {
        itens->Post();
        ADD_FAILURE() << "stored " << c.valor << " × " << c.qtde;
      } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("fora do limite aceito"))) << e.what();
      }
      // After the refusal the row stays in insert state. Cancel drops it before the next case.
      EXPECT_EQ(itens->State(), dsInsert) << "the row stays for correction";
      itens->Cancel();
    }
  });
  // None of the refused rows reached the table: order 3 still has its two items.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM itens_os WHERE os_id = 3")), 2);
}

TEST_F(OrdemTest, ANewItemStartsWithQuantityOneAndTheOrdersId) {
  Alterar(3, [](TfOrdem& f) {
    Find<TDBNavigator>(f, "DBNavigator1")->Button(nbInsert)->click();
    TDataSet* itens = Itens(f);
    ASSERT_EQ(itens->State(), dsInsert);
    EXPECT_EQ(Field(itens, "os_id")->AsInteger(), 3);
    EXPECT_EQ(Field(itens, "item_qtde")->AsFloat(), 1.0);
    for (const char* amount : {"item_vlr", "item_desconto", "item_subtotal"}) {
      EXPECT_FALSE(Field(itens, amount)->IsNull()) << amount;
      EXPECT_EQ(Field(itens, amount)->AsFloat(), 0.0) << amount;
    }
    // The new row shows in the grid as a third line next to the two stored items.
    EXPECT_EQ(Find<TDBGrid>(f, "DBGrid1")->model()->rowCount(), 3);
  });
}

TEST_F(OrdemTest, CancelInTheItemGridDropsATypedCellQuietly) {
  Alterar(3, [this](TfOrdem& f) {
    TDataSet* itens = Itens(f);
    auto* grid = Find<TDBGrid>(f, "DBGrid1");
    auto* navigator = Find<TDBNavigator>(f, "DBNavigator1");
    for (const TNavigateBtn start : {nbInsert, nbEdit}) {
      SCOPED_TRACE(start == nbInsert ? "insert" : "edit");
      boxes_.boxes.clear();
      itens->First();
      const int rows = grid->model()->rowCount();
      const QString before = Field(itens, "produto_descricao")->AsString();
      navigator->Button(start)->click();
      const QModelIndex index = grid->model()->index(
          grid->currentIndex().row(), grid->ColumnOfField(QStringLiteral("produto_descricao")));
      grid->setFocus();
      grid->setCurrentIndex(index);
      grid->edit(index);
      auto* editor = qobject_cast<QLineEdit*>(grid->CellEditor());
      ASSERT_NE(editor, nullptr);
      // Types 256 characters and then clicks Cancel with the mouse while the cell editor still
      // holds them. No message box may appear.
      uitest::TypeInto(editor, QString(256, QLatin1Char('x')));
      QTest::mouseClick(navigator->Button(nbCancel), Qt::LeftButton);
      QApplication::processEvents();
      // The streamed message is evaluated only when the expectation fails, that is, when a box
      // exists, so front() always has an element.
      EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.boxes.front().text.toStdString();
      EXPECT_EQ(itens->State(), dsBrowse);
      EXPECT_EQ(grid->model()->rowCount(), rows);
      // After an edit the old text must be back. After an insert the row must be gone, which the
      // unchanged row count shows.
      if (start == nbEdit) {
        EXPECT_EQ(Field(itens, "produto_descricao")->AsString(), before);
      }
    }
  });
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM itens_os WHERE os_id = 3")), 2);
}

TEST_F(OrdemTest, AnOrderWithoutIdRefusesItsItemUntilTheOrderIsSaved) {
  int orderId = 0;
  Incluir([&](TfOrdem& f) {
    TDataSet* itens = Itens(f);
    auto* navigator = Find<TDBNavigator>(f, "DBNavigator1");
    navigator->BtnClick(nbInsert);
    // The new order has no id yet, so the item's os_id is null and Post is refused.
    EXPECT_TRUE(Field(itens, "os_id")->IsNull());
    Field(itens, "produto_descricao")->SetAsString(QStringLiteral("Fonte ATX"));
    Field(itens, "item_vlr")->SetAsFloat(10.5);
    Field(itens, "item_qtde")->SetAsFloat(3);
    try {
      navigator->BtnClick(nbPost);
      ADD_FAILURE() << "stored without an order";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Field 'os_id' must have a value"));
    }
    EXPECT_EQ(itens->State(), dsInsert);

    // Moves the clock one hour on before saving. The stored stamps, checked below at the original
    // time, then show that a new order keeps the dates it was given on creation.
    clockNow = clockNow.addSecs(3600);
    Salvar(f)->click();
    EXPECT_TRUE(boxes_.boxes.empty())
        << (boxes_.boxes.empty() ? QString() : boxes_.boxes[0].text).toStdString();
    orderId = Field(Ordem(f), "id")->AsInteger();
    // The order's new id reached the waiting item, which the link then stored with it.
    EXPECT_EQ(itens->State(), dsBrowse);
    EXPECT_EQ(Field(itens, "os_id")->AsInteger(), orderId);
    EXPECT_EQ(Find<TDBGrid>(f, "DBGrid1")->model()->rowCount(), 1);
  });
  // The demo database holds eight orders, so the new one gets id 9.
  ASSERT_EQ(orderId, 9);
  auto item =
      Query(QStringLiteral("SELECT os_id, item_subtotal, produto_descricao FROM itens_os WHERE os_id = 9"));
  ASSERT_EQ(item->RecordCount(), 1);
  // 10.5 rounds half to even to 10, and times 3 gives 30.
  EXPECT_EQ(item->Fields(1)->AsInteger(), 30);
  EXPECT_EQ(item->Fields(2)->AsString(), QStringLiteral("Fonte ATX"));
  auto order = Query(QStringLiteral("SELECT dt_create, dt_alt, status FROM OrdensServico WHERE id = 9"));
  EXPECT_EQ(Stamp(order->Fields(0)->AsDateTime()), QStringLiteral("2031-05-06 07:08:09"));
  EXPECT_EQ(Stamp(order->Fields(1)->AsDateTime()), QStringLiteral("2031-05-06 07:08:09"))
      << "a new order keeps its default dates";
  EXPECT_TRUE(order->Fields(2)->AsBoolean());
}

TEST_F(OrdemTest, ANewOrderIsNotStoredWhileItsTypedItemIsRefused) {
  const int before = Count(QStringLiteral("SELECT COUNT(*) FROM OrdensServico"));
  Incluir([this](TfOrdem& f) {
    Find<TDBNavigator>(f, "DBNavigator1")->BtnClick(nbInsert);
    // 3e9 is beyond the 32-bit range, so Salvar shows one box naming the Vlr Unit. column. The
    // order and its item both stay in insert state, and no order row is added.
    Field(Itens(f), "item_vlr")->SetAsFloat(3e9);
    Salvar(f)->click();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("Vlr Unit.")))
        << boxes_.boxes[0].text.toStdString();
    EXPECT_EQ(Ordem(f)->State(), dsInsert);
    EXPECT_EQ(Itens(f)->State(), dsInsert);
  });
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrdensServico")), before);
}

TEST_F(OrdemTest, SalvarStoresTheEditedOrderAndMovesItsLastChange) {
  Alterar(3, [](TfOrdem& f) {
    // Picks user 4 as the deliverer; it is stored as user_id.
    EXPECT_TRUE(Find<TDBLookupComboBox>(f, "_boxEntregue")->SelectKey(4));
    Field(Ordem(f), "vlr_total")->SetAsFloat(321.5);
    Salvar(f)->click();
    EXPECT_EQ(Stamp(Field(Ordem(f), "dt_alt")->AsDateTime()), QStringLiteral("2031-05-06 07:08:09"));

    // In browse state the save button's work changes nothing.
    clockNow = clockNow.addDays(1);
    f._btnSalvarClick();
    EXPECT_EQ(Ordem(f)->State(), dsBrowse);
  });
  auto order =
      Query(QStringLiteral("SELECT vlr_total, user_id, dt_alt, cliente_id FROM OrdensServico WHERE id = 3"));
  EXPECT_EQ(order->Fields(0)->AsFloat(), 321.5);
  EXPECT_EQ(order->Fields(1)->AsInteger(), 4);
  EXPECT_EQ(Stamp(order->Fields(2)->AsDateTime()), QStringLiteral("2031-05-06 07:08:09"));
  EXPECT_EQ(order->Fields(3)->AsInteger(), 3);
}

TEST_F(OrdemTest, DeleteEmptiesTheUserBoxesButNotTheClient) {
  Alterar(3, [](TfOrdem& f) {
    // Delete in each box: the two user boxes become empty, while the client box keeps client 3.
    for (const char* box : {"_boxRecebido", "_boxEntregue", "DBLookupComboBox1"})
      QTest::keyClick(Find<QWidget>(f, box), Qt::Key_Delete);
    EXPECT_TRUE(Field(Ordem(f), "user_recept_id")->IsNull());
    EXPECT_TRUE(Field(Ordem(f), "user_id")->IsNull());
    EXPECT_EQ(Field(Ordem(f), "cliente_id")->AsInteger(), 3);
    EXPECT_TRUE(Find<QComboBox>(f, "_boxEntregue")->currentText().isEmpty());
  });
}

TEST_F(OrdemTest, ClosingWithoutSalvarStoresNothing) {
  const QString orders = QStringLiteral("SELECT COUNT(*) FROM OrdensServico");
  const QString items = QStringLiteral("SELECT COUNT(*) FROM itens_os");
  const QString order3 = QStringLiteral("SELECT * FROM OrdensServico WHERE id = 3");
  // Snapshots order 3 and both row counts so they can be compared after two editors close unsaved.
  const QStringList orderBefore = Row(order3);
  const int ordersBefore = Count(orders);
  const int itemsBefore = Count(items);
  Alterar(3, [](TfOrdem& f) {
    Field(Ordem(f), "vlr_total")->SetAsFloat(999);
    QTest::keyClick(Find<QWidget>(f, "_boxEntregue"), Qt::Key_Delete);
    // Leaves an item being inserted when the editor closes.
    Find<TDBNavigator>(f, "DBNavigator1")->BtnClick(nbInsert);
    Field(Itens(f), "item_vlr")->SetAsFloat(7);
  });
  Incluir([](TfOrdem& f) { Field(Ordem(f), "vlr_total")->SetAsFloat(50); });
  // Deletions are processed before the check, so a released editor no longer shows in EditorAlive.
  uitest::ProcessDeferredDeletes();
  EXPECT_EQ(Row(order3), orderBefore);
  EXPECT_EQ(Count(orders), ordersBefore);
  EXPECT_EQ(Count(items), itemsBefore);
  EXPECT_FALSE(EditorAlive()) << "the closed editor was released";
}

TEST_F(OrdemTest, AFailedSaveIsShownAndKeepsWhatWasTyped) {
  sqlite3* other = nullptr;
  // A second SQLite connection on the same file. Its exclusive transaction blocks DM's write,
  // which gives up after the 50 ms busy timeout.
  ASSERT_EQ(sqlite3_open(database_.toUtf8().constData(), &other), SQLITE_OK);
  DM->ADO->SetBusyTimeout(50);
  Alterar(3, [&](TfOrdem& f) {
    Field(Ordem(f), "vlr_total")->SetAsFloat(777);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Salvar(f)->click();
    // Rolling back frees the database, so the second Salvar succeeds without a new box.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    ASSERT_EQ(boxes_.boxes.size(), 1u) << "the refusal is shown";
    EXPECT_EQ(Ordem(f)->State(), dsEdit);
    EXPECT_EQ(Field(Ordem(f), "vlr_total")->AsFloat(), 777.0);
    EXPECT_TRUE(Salvar(f)->isEnabled());

    Salvar(f)->click();
    EXPECT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(Ordem(f)->State(), dsBrowse);
  });
  sqlite3_close(other);
  EXPECT_EQ(Query(QStringLiteral("SELECT vlr_total FROM OrdensServico WHERE id = 3"))->Fields(0)->AsFloat(),
            777.0);
}

// The five data sets made here, closed, with every item of the shop.
class OrdemMapTest : public OrdemTest {
 protected:
  // Creates the five data sets, closed and owned by owner_. Their names are the keys the editor
  // looks up in the map.
  void SetUp() override {
    OrdemTest::SetUp();
    const struct {
      const char* name;
      const char* sql;
    } sets[] = {
        {"dsOrdensServico", "SELECT * FROM OrdensServico WHERE id = 3"},
        {"dsClientes", "SELECT id, nome FROM Clientes"},
        {"dsusers", "SELECT id, nome FROM Users"},
        {"dsuserentreg", "SELECT id, nome FROM Users"},
        {"dsitens_os", "SELECT * FROM itens_os"},
    };
    for (const auto& s : sets) {
      auto* ds = new TADODataSet(&owner_);
      ds->SetName(QString::fromLatin1(s.name));
      ds->SetConnection(DM->ADO);
      ds->SetCommandText(QString::fromLatin1(s.sql));
      sets_.push_back(ds);
    }
  }
  // Builds a map of every set except the one named missing. A name that no set has, such as the
  // QString() the first test passes, keeps all five.
  TDataSetMap MapWithout(const QString& missing) {
    TDataSetMap map;
    for (TADODataSet* ds : sets_)
      if (ds->Name() != missing) map.Add(ds->Name(), ds);
    return map;
  }

  // Owns the data sets. sets_ only points to them, in the order of the table above, so sets_[4] is
  // the items set.
  TComponent owner_;
  std::vector<TADODataSet*> sets_;
};

TEST_F(OrdemMapTest, TheEditorOpensItsDataSetsAndListsOnlyTheOrdersItems) {
  TDataSetMap map = MapWithout(QString());
  TFactoryForms factory(&app_);
  // The editor opened through the factory is closed by RunWindow, so ViewModal gives mrCancel.
  RunEditor([&] { EXPECT_EQ(factory.ViewModal(QStringLiteral("TfOrdem"), &map), mrCancel); },
            [&](TfOrdem& f) {
              for (TADODataSet* ds : sets_) EXPECT_TRUE(ds->Active()) << ds->Name().toStdString();
              // The item set selects every item, yet once the editor opens it holds only order 3's
              // two items.
              EXPECT_EQ(sets_[4]->RecordCount(), 2);
              for (sets_[4]->First(); !sets_[4]->Eof(); sets_[4]->Next())
                EXPECT_EQ(Field(sets_[4], "os_id")->AsInteger(), 3);
              EXPECT_EQ(Find<TDBGrid>(f, "DBGrid1")->model()->rowCount(), 2);
              EXPECT_EQ(Find<QComboBox>(f, "DBLookupComboBox1")->currentText(),
                        QStringLiteral("Ana Beatriz Lima"));
            });
  uitest::ProcessDeferredDeletes();
  EXPECT_FALSE(EditorAlive());
}

TEST_F(OrdemMapTest, AMissingKeyFailsWithItsMessageAndLeavesNoWindow) {
  const struct {
    const char* key;
    const char* message;
  } cases[] = {
      {"dsOrdensServico", "DataSet Ordem não definido"}, {"dsClientes", "DataSet Cliente não definido"},
      {"dsusers", "DataSet Recebeu não definido"},       {"dsuserentreg", "DataSet Entregue não definido"},
      {"dsitens_os", "DataSet ItensOS não definido!"},
  };
  // Each case omits one key. The factory must throw that key's message and leave no editor and no
  // modal window behind.
  for (const auto& c : cases) {
    TDataSetMap map = MapWithout(QString::fromLatin1(c.key));
    TFactoryForms factory(&app_);
    try {
      factory.ViewModal(QStringLiteral("TfOrdem"), &map);
      ADD_FAILURE() << "opened without " << c.key;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
    uitest::ProcessDeferredDeletes();
    EXPECT_FALSE(EditorAlive()) << c.key;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  // Checked after all cases: a failed open leaves all five data sets closed.
  for (TADODataSet* ds : sets_) EXPECT_FALSE(ds->Active()) << "nothing is opened";
}

}  // namespace
