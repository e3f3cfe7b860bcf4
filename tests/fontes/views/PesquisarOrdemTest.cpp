/*
 * Checks the order-search window end to end against a real SQLite database created beside the test
 * program. Each SetUp builds the database with the demonstration orders, writes the server
 * configuration, copies the controls' translation and creates the data module. Each test then
 * opens the window, presses its buttons and checks the grid, the data set's cursor, the message
 * boxes recorded by boxes_ and the database as counted through a separate data set. Save dialogs
 * and print previews are swapped for scripted handlers, and exported PDFs are read back as text
 * through pdftotext.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <memory>

#include "fontes/dados/uDM.h"
#include "fontes/views/Ordem.h"
#include "fontes/views/Pesquisar.Ordem.h"
#include "fontes/views/Principal.h"
#include "platform/db/ADODataSet.h"
#include "platform/report/ComponentPrinter.h"
#include "platform/report/ReportLink.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridTreeView.h"
#include "platform/ui/GridView.h"
#include "platform/ui/SaveDialog.h"
#include "tests/platform/report/PageExpectations.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/AdminDatabase.h"
#include "tools/ServerConfigWriter.h"

namespace {

// Compared exactly with the recorded box text, so it must match the window's question character
// for character.
const QString kPergunta = QStringLiteral("Deeja realmente excluir o registro?");
// Titles in field order: the layout test checks field i's DisplayLabel and grid header i against
// entry i, and the PDF text is searched for each one.
const QStringList kTitles = {QStringLiteral("Código"),   QStringLiteral("Cliente"),
                             QStringLiteral("Recebeu"),  QStringLiteral("Dt Entrada"),
                             QStringLiteral("Dt Saída"), QStringLiteral("Vlr Total R$"),
                             QStringLiteral("Status")};

// The demonstration orders, by id: client and the user in user_id ("" for none).
const struct {
  int id;
  // Order 5 has neither client nor user, so both of its cells are expected empty.
  const char* cliente;
  const char* recebeu;
} kDemo[] = {
    {1, "Maria Aparecida Souza", "Carla Mendes"},
    {2, "João Carlos Pereira", "Rafael Teixeira"},
    {3, "Ana Beatriz Lima", "Administrador"},
    {4, "Francisco das Chagas Oliveira", "Carla Mendes"},
    {5, "", ""},
    {6, "Antônia Ferreira Santos", "Rafael Teixeira"},
    {7, "Luiz Henrique Costa", "Paulo Sérgio Martins"},
    {8, "Juliana Rodrigues Alves", "Administrador"},
};

// Installs a save-dialog answer for its lifetime and keeps every request.
class SaveScript {
 public:
  // The handler records the request and then asks answer() for the file name. SetSaveDialogHandler
  // returns the handler it replaces, which is kept so it can be restored.
  explicit SaveScript(std::function<QString()> answer)
      : previous_(SetSaveDialogHandler([this, answer](const SaveDialogRequest& request) {
          requests.push_back(request);
          return answer();
        })) {}
  // Restoring on destruction confines the scripted answers to this object's scope, so a later test
  // gets the earlier dialog behaviour back.
  ~SaveScript() { SetSaveDialogHandler(previous_); }
  // The installed lambda captures this, so a copy would leave the handler writing into the
  // original object; copying is therefore forbidden.
  SaveScript(const SaveScript&) = delete;
  SaveScript& operator=(const SaveScript&) = delete;

  // Kept in the order the dialog was requested, so a test can index one press's proposal, such as
  // the file name offered on the second export.
  std::vector<SaveDialogRequest> requests;

 private:
  SaveDialogHandler previous_;
};

// Member order matters: exe_ is built first and destroyed last, so the folder holding the database
// outlives the application and its forms. The format settings pin Brazilian Portuguese, giving
// dates like 02/04/2024 and amounts like 1.234,50.
class PesquisarOrdemTest : public ::testing::Test {
 protected:
  // Every test starts with the demonstration orders; Prepare(false) would build the database
  // without them.
  void SetUp() override { Prepare(true); }
  // Windows closed during a test are deleted later; processing those deletes here frees them
  // before the fixture's application and data module go away.
  void TearDown() override { uitest::ProcessDeferredDeletes(); }

  // The database, the configuration and the controls' translation beside the program,
  // then the data module.
  void Prepare(bool withDemo) {
    database_ = exe_.FilePath(QStringLiteral("quorvel.db"));
    // withDemo decides whether the demonstration orders listed in kDemo are written.
    admin::CreateDatabase(database_, QString(), withDemo, false);
    admin::WriteServerConfig(exe_.Folder(), database_, QString(), false);
    // The path is resolved from this source file's own directory, three levels up to resources, so
    // it does not depend on the working directory.
    const QString translation = QFileInfo(QStringLiteral(__FILE__))
                                    .dir()
                                    .filePath(QStringLiteral("../../../resources/IdiomaBrasil.ini"));
    QFile::copy(translation, exe_.FilePath(QStringLiteral("IdiomaBrasil.ini")));
    // The data module is created only after the database and configuration it is expected to find
    // are in place.
    app_.CreateForm(DM);
    // ASSERT inside a void helper returns only from Prepare, and gtest then reports SetUp as
    // failed.
    ASSERT_TRUE(DM->ADO->Connected());
  }

  TfPsqOrdemServico* Open() {
    // Stores the window in the global fPsqOrdemServico as well, so code that reaches the window
    // through that variable sees this instance.
    fPsqOrdemServico = CreateForm<TfPsqOrdemServico>(&app_);
    return fPsqOrdemServico;
  }

  // Another connection's statement, as a second program would run it.
  void Exec(const char* sql) {
    // A fresh connection per statement commits on its own, so the program's connection sees the
    // change as another program's write.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database_.toUtf8().constData(), &db), SQLITE_OK);
    // EXPECT rather than ASSERT, so a failing statement is reported with its SQL and the
    // connection is still closed.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  int Count(const QString& sql) {
    // Reads through the program's own connection: the first column of the first row, meant for
    // COUNT(*) queries.
    TADODataSet ds;
    ds.SetConnection(DM->ADO);
    ds.SetCommandText(sql);
    ds.Open();
    return ds.Fields(0)->AsInteger();
  }

  static TGridDBTableView* View(TfPsqOrdemServico* f) { return f->cxGrid1DBTableView1; }
  // A column's cells as the grid shows them, top to bottom (group rows as their text).
  static QStringList Shown(TfPsqOrdemServico* f, const char* fieldName) {
    TGridDBTableView* view = View(f);
    const int field = view->ColumnByFieldName(QString::fromUtf8(fieldName))->FieldIndex();
    QStringList texts;
    // ShownItems(true) gives the visible items in display order. A group row contributes its group
    // text; a data row maps to its data-set row and uses DisplayTextAt, so dates and amounts come
    // out formatted as the grid draws them.
    for (quintptr item : view->ShownItems(true))
      texts << (view->ItemIsGroup(item) ? view->ItemGroupText(item)
                                        : view->DataSet()->DisplayTextAt(view->ItemDataRow(item), field));
    return texts;
  }
  static QStringList Ids(TfPsqOrdemServico* f) { return Shown(f, "id"); }
  // Reads the data set's current record, not the grid's focus; ExpectGridOnCursor checks the two
  // agree.
  static int CurrentId(TfPsqOrdemServico* f) { return f->adsOSid->AsInteger(); }
  // The grid's focused row is the data set's current row.
  static void ExpectGridOnCursor(TfPsqOrdemServico* f) {
    EXPECT_EQ(View(f)->DataController().FocusedRecordIndex(), f->adsOS->CurrentRow());
  }

  // Runs the editor a button opens, acting on it once it is up, then closes it.
  void WithEditor(QPushButton* button, const std::function<void(TfOrdem&)>& act) {
    bool acted = false;
    // The hook is installed before the click so it catches the editor however click() shows it.
    // Closing it from inside lets the test go on, and acted fails the test when no editor
    // appeared.
    uitest::WhenShown<TfOrdem>([&](TfOrdem* editor) {
      acted = true;
      act(*editor);
      editor->Close();
    });
    button->click();
    EXPECT_TRUE(acted);
  }

  // The PDF's words in the order they were drawn, blanks simplified: a title wrapped
  // in its narrow column reads as one phrase again.
  static QString PdfText(const QString& path) {
    QProcess pdftotext;
    // -raw keeps the order the text was drawn in, and "-" sends it to standard output; pdftotext
    // must be on the PATH.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    // simplified() turns every run of blanks and line breaks into one space, so a wrapped title
    // such as "Vlr Total R$" matches and rows can be matched as " id client ".
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
  }

  testsupport::ScopedExeFolder exe_;
  rtl::ScopedFormatSettings settings_{TFormatSettings::PtBR()};
  QString database_;
  TApplication app_;
  // Answers every box YES and keeps it, so an unexpected box never blocks a test; most tests
  // assert the list stays empty.
  uitest::BoxRecorder boxes_{id::YES};
};

TEST_F(PesquisarOrdemTest, WindowGridAndButtonsAreLaidOutAsDesigned) {
  TfPsqOrdemServico* f = Open();
  EXPECT_TRUE(f->isVisible()) << "shown once created";
  EXPECT_EQ(f->objectName(), QStringLiteral("fPsqOrdemServico"));
  EXPECT_EQ(f->Caption(), QStringLiteral("Pesquisar Ordem de Serviço"));
  // The bottom panel is 56 high, so it sits at QRect(0, 408, 894, 56) and the grid fills QRect(0,
  // 0, 894, 408) above it.
  EXPECT_EQ(f->size(), QSize(894, 464));
  EXPECT_EQ(f->BorderStyle(), bsSizeable);
  EXPECT_EQ(f->Position(), poScreenCenter);
  EXPECT_EQ(f->font(), ui::WindowFont());
  EXPECT_EQ(f->Owner(), &app_);

  EXPECT_EQ(f->adsOS->Name(), QStringLiteral("adsOS"));
  EXPECT_EQ(f->adsOS->Connection(), DM->ADO);
  EXPECT_EQ(f->adsOS->CursorType(), ctStatic);
  EXPECT_EQ(
      f->adsOS->CommandText(),
      QStringLiteral("SELECT os.id, c.nome, u.nome, os.dt_entrada, os.dt_saida, os.vlr_total, os.status\r\n"
                     "FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON c.id = "
                     "os.cliente_id) ON u.id = os.user_id;"));
  EXPECT_EQ(f->dsOS->Name(), QStringLiteral("dsOS"));
  EXPECT_EQ(f->dsOS->DataSet(), f->adsOS);
  const struct {
    TField* field;
    const char* fieldName;
    int width;  // 0: the kind's default
    const char* format;
    TAlignment alignment;
  } fields[] = {
      {f->adsOSid, "id", 9, "", taRightJustify},
      {f->adsOScnome, "c.nome", 30, "", taLeftJustify},
      {f->adsOSunome, "u.nome", 20, "", taLeftJustify},
      {f->adsOSdt_entrada, "dt_entrada", 0, "dd/mm/yyyy", taRightJustify},
      {f->adsOSdt_saida, "dt_saida", 0, "dd/mm/yyyy", taRightJustify},
      {f->adsOSvlr_total, "vlr_total", 0, "#,##0.00", taRightJustify},
      {f->adsOSstatus, "status", 10, "", taLeftJustify},
  };
  ASSERT_EQ(f->adsOS->FieldCount(), 7);
  // Field i must sit at position i of the data set and carry title kTitles[i]; a width of 0 skips
  // the width check for date and amount fields.
  for (int i = 0; i < 7; ++i) {
    const auto& c = fields[i];
    EXPECT_EQ(f->adsOS->Fields(i), c.field) << c.fieldName;
    EXPECT_EQ(c.field->FieldName(), QString::fromUtf8(c.fieldName));
    EXPECT_EQ(c.field->DisplayLabel(), kTitles[i]);
    if (c.width != 0) {
      EXPECT_EQ(c.field->DisplayWidth(), c.width) << c.fieldName;
    }
    EXPECT_EQ(c.field->DisplayFormat(), QString::fromUtf8(c.format)) << c.fieldName;
    EXPECT_EQ(c.field->Alignment(), c.alignment) << c.fieldName;
  }
  EXPECT_TRUE(f->adsOSid->ReadOnly());
  // The key field is read-only but still marked for updates, WHERE clauses and key lookup.
  EXPECT_EQ(f->adsOSid->ProviderFlags(), unsigned(pfInUpdate | pfInWhere | pfInKey));
  EXPECT_EQ(f->adsOScnome->Size(), 255);
  EXPECT_EQ(f->adsOSvlr_total->Precision(), 19);

  TGridDBTableView* view = View(f);
  EXPECT_EQ(f->cxGrid1->objectName(), QStringLiteral("cxGrid1"));
  EXPECT_EQ(view->objectName(), QStringLiteral("cxGrid1DBTableView1"));
  EXPECT_EQ(view->DataController().DataSource(), f->dsOS);
  EXPECT_EQ(view->DataController().KeyFieldNames(), QStringLiteral("id"));
  QStringList titles;
  for (int i = 0; i < view->ColumnCount(); ++i) {
    TGridColumn* column = view->Columns(i);
    titles << view->Model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(column->HeaderAlignmentHorz(), taCenter) << i;
    // The client's column as designed; the others as their display width in digits "0"
    // of the grid's font needs (ColumnWidthsTest checks they show their values in full).
    EXPECT_EQ(view->Header()->sectionSize(i), column->Width()) << i;
    if (column->FieldName() == QStringLiteral("c.nome")) {
      EXPECT_EQ(column->Width(), 246);
    } else {
      // For example, status has display width 10; if "0" advances 7 pixels in the grid's font,
      // that column must be at least 70 pixels wide.
      EXPECT_GE(column->Width(), column->Field()->DisplayWidth() *
                                     QFontMetrics(view->Rows()->font()).horizontalAdvance(QLatin1Char('0')))
          << i;
    }
  }
  EXPECT_EQ(titles, kTitles);
  EXPECT_TRUE(view->NavigatorVisible());
  // The navigator hides the editing buttons, since changes go through the Incluir, Alterar and
  // Excluir buttons; only moving and refreshing stay visible.
  for (auto b : {ui::gnbInsert, ui::gnbDelete, ui::gnbEdit, ui::gnbPost, ui::gnbSaveBookmark})
    EXPECT_FALSE(view->Navigator()->ButtonVisible(b)) << b;
  for (auto b : {ui::gnbFirst, ui::gnbPrior, ui::gnbNext, ui::gnbLast, ui::gnbRefresh})
    EXPECT_TRUE(view->Navigator()->ButtonVisible(b)) << b;
  const TGridOptionsCustomize& customize = view->OptionsCustomize();
  EXPECT_TRUE(customize.ColumnSorting && customize.ColumnGrouping && customize.ColumnFiltering &&
              customize.ColumnMoving && customize.ColumnHorzSizing);
  EXPECT_TRUE(view->OptionsView().GroupByBox);
  EXPECT_FALSE(view->OptionsView().Footer);
  EXPECT_FALSE(view->OptionsView().GroupFooters);
  const TGridSummary& summary = view->DataController().Summary();
  // The footer and every group footer carry the same single item: the sum of vlr_total with format
  // 0.00.
  for (const TGridSummaryItems* items : {&summary.FooterSummaryItems, &summary.DefaultGroupSummaryItems}) {
    ASSERT_EQ(items->Count(), 1);
    EXPECT_EQ(items->Items(0).FieldName, QStringLiteral("vlr_total"));
    EXPECT_EQ(items->Items(0).Kind, skSum);
    EXPECT_EQ(items->Items(0).Format, QStringLiteral("0.00"));
    EXPECT_EQ(items->Items(0).Position, spFooter);
  }

  EXPECT_EQ(f->_pBottom->geometry(), QRect(0, 464 - 56, 894, 56));
  EXPECT_EQ(f->_pBottom->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(f->cxGrid1->geometry(), QRect(0, 0, 894, 464 - 56));
  const struct {
    TBitBtn* button;
    const char* name;
    const char* caption;
    int left;
  } buttons[] = {
      {f->_btnIncluir, "_btnIncluir", "Incluir", 23},  {f->_btnAlterar, "_btnAlterar", "Alterar", 104},
      {f->_btnExcluir, "_btnExcluir", "Excluir", 184}, {f->_btnImprimi, "_btnImprimi", "Imprimir", 265},
      {f->_btnExpPDF, "_btnExpPDF", "&PDF", 346},
  };
  // Focus moves between a widget's innermost proxy, so the walk starts from the grid's deepest
  // focus proxy.
  QWidget* previous = f->cxGrid1->focusProxy() != nullptr ? f->cxGrid1->focusProxy() : f->cxGrid1;
  while (previous->focusProxy() != nullptr) previous = previous->focusProxy();
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->objectName(), QString::fromLatin1(b.name));
    EXPECT_EQ(b.button->accessibleDescription(), QString::fromLatin1(b.name));
    EXPECT_EQ(b.button->parentWidget(), f->_pBottom);
    EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
    EXPECT_EQ(b.button->geometry(), QRect(b.left, 16, 75, 25)) << b.name;
    EXPECT_FALSE(b.button->icon().isNull()) << b.name;
    EXPECT_EQ(b.button->iconSize(), QSize(16, 16));
    // Keyboard order: the grid, then the buttons from left to right.
    QWidget* next = previous->nextInFocusChain();
    // Widgets that take no focus, are hidden or belong to the grid are skipped, so only the next
    // real tab stop is compared with the expected button.
    while (next != b.button &&
           (next->focusPolicy() == Qt::NoFocus || !next->isVisible() || f->cxGrid1->isAncestorOf(next)))
      next = next->nextInFocusChain();
    EXPECT_EQ(next, b.button) << b.name << " after " << previous->objectName().toStdString() << ", not "
                              << next->metaObject()->className() << " " << next->objectName().toStdString();
    previous = b.button;
  }

  TGridReportLink* link = f->dxComponentPrinter1Link1;
  EXPECT_EQ(f->dxComponentPrinter1->CurrentLink(), link);
  EXPECT_EQ(link->Component(), f->cxGrid1);
  EXPECT_EQ(link->Caption(), f->Caption());
  const TPrinterPage& page = link->PrinterPage();
  // The report link prints the grid with the window's caption as its title, on A4 with the shared
  // margin expectations.
  reporttest::ExpectA4WithTheWindowsMargins(page);
  EXPECT_EQ(f->SaveDialog1->Filter, QStringLiteral("Arquivo PDF|*.pdf"));
  EXPECT_EQ(f->SaveDialog1->FileName, QStringLiteral("RelatorioOrdens"));
  // Opening the window raises no message.
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(PesquisarOrdemTest, EveryOrderIsListedByNumberTheOneWithoutClientWithEmptyNames) {
  TfPsqOrdemServico* f = Open();
  QStringList ids, clientes, recebeu;
  // The expected columns are built from kDemo in id order, which is the order the list is read in.
  for (const auto& o : kDemo) {
    ids << QString::number(o.id);
    clientes << QString::fromUtf8(o.cliente);
    recebeu << QString::fromUtf8(o.recebeu);
  }
  EXPECT_EQ(Ids(f), ids);
  EXPECT_EQ(Shown(f, "c.nome"), clientes);
  EXPECT_EQ(Shown(f, "u.nome"), recebeu);
  // Index 2 is order 3, whose exit date is empty while its entry date shows as dd/mm/yyyy.
  EXPECT_EQ(Shown(f, "dt_entrada")[2], QStringLiteral("02/04/2024"));
  EXPECT_EQ(Shown(f, "dt_saida")[2], QString()) << "still in the shop";
  EXPECT_EQ(Shown(f, "dt_saida")[0], QStringLiteral("06/03/2024"));
  EXPECT_EQ(CurrentId(f), 1);
  ExpectGridOnCursor(f);

  // Grouped by client: a group row above the orders of each client.
  View(f)->ColumnByFieldName(QStringLiteral("c.nome"))->SetGroupIndex(0);
  EXPECT_EQ(View(f)->GroupLevels(), 1);
  // Every demonstration order has its own client, and the order without a client forms its own
  // group, so the view shows 8 group rows plus 8 order rows.
  EXPECT_EQ(View(f)->ShownItems(true).size(), 8u + 8u) << "eight clients, one of them empty";
}

TEST_F(PesquisarOrdemTest, ClientsSortInPortugueseOrderAndAmountsShowAndExportInTheShopsForm) {
  // Changed before the window opens, so the list reads the accented name.
  Exec(
      "UPDATE Clientes SET nome = 'Álvaro Dias' WHERE id = (SELECT cliente_id FROM OrdensServico WHERE id = "
      "7)");
  Exec("UPDATE OrdensServico SET vlr_total = 1234.5 WHERE id = 2");
  TfPsqOrdemServico* f = Open();
  // Row 1 is order 2: 1234.5 in format #,##0.00 under the Brazilian settings becomes 1.234,50,
  // with "." between thousands and "," before the cents.
  EXPECT_EQ(Shown(f, "vlr_total")[1], QStringLiteral("1.234,50"));
  EXPECT_EQ(Shown(f, "dt_entrada")[2], QStringLiteral("02/04/2024"));

  View(f)->ColumnByFieldName(QStringLiteral("c.nome"))->SetSortOrder(soAscending);
  // The empty name comes first. Accents are ignored when comparing letters, so "Álvaro" sorts as
  // "alvaro" and goes before "Ana" because l comes before n; plain byte order would put "Á" after
  // every unaccented letter.
  EXPECT_EQ(
      Shown(f, "c.nome"),
      (QStringList{QString(), QStringLiteral("Álvaro Dias"), QStringLiteral("Ana Beatriz Lima"),
                   QStringLiteral("Antônia Ferreira Santos"), QStringLiteral("Francisco das Chagas Oliveira"),
                   QStringLiteral("João Carlos Pereira"), QStringLiteral("Juliana Rodrigues Alves"),
                   QStringLiteral("Maria Aparecida Souza")}));

  const QString answer = exe_.FilePath(QStringLiteral("lista.pdf"));
  SaveScript dialog([&] { return answer; });
  f->_btnExpPDF->click();
  const QString text = PdfText(answer);
  // The PDF shows the same Brazilian amount and date text as the grid.
  EXPECT_TRUE(text.contains(QStringLiteral("1.234,50"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("02/04/2024"))) << text.toStdString();
}

TEST_F(PesquisarOrdemTest, ExcluirAsksAndNoLeavesListAndDatabaseAsTheyWere) {
  const struct {
    int answer;
    bool deleted;
  } cases[] = {{id::NO, false}, {id::YES, true}};
  for (const auto& c : cases) {
    uitest::BoxRecorder boxes(c.answer);
    TfPsqOrdemServico* f = Open();
    const int before = Count(QStringLiteral("SELECT COUNT(*) FROM OrdensServico"));
    // Order 3 is made current so the delete acts on a row in the middle of the list.
    ASSERT_TRUE(f->adsOS->Locate(QStringLiteral("id"), 3));
    f->_btnExcluir->click();
    ASSERT_EQ(boxes.boxes.size(), 1u) << "the question alone";
    EXPECT_EQ(boxes.boxes[0].text, kPergunta);
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("CONFIRME"));
    EXPECT_EQ(boxes.boxes[0].flags, 36);
    // The controller the action used is released after the action, whichever answer was given.
    EXPECT_EQ(f->Controller, nullptr);
    if (c.deleted) {
      EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrdensServico")), before - 1);
      EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrdensServico WHERE id = 3")), 0);
      // After a delete the list is read again without order 3, and the cursor returns to the first
      // row.
      EXPECT_EQ(Ids(f), (QStringList{"1", "2", "4", "5", "6", "7", "8"}));
      EXPECT_EQ(CurrentId(f), 1) << "the first row after the list is read again";
    } else {
      EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrdensServico")), before);
      EXPECT_EQ(Ids(f).size(), 8);
      EXPECT_EQ(CurrentId(f), 3) << "nothing moved";
    }
    ExpectGridOnCursor(f);
    // The window is closed and freed before the next case, so each case opens a fresh list.
    f->Close();
    uitest::ProcessDeferredDeletes();
  }
}

TEST_F(PesquisarOrdemTest, AFailedDeleteIsReportedAndTheListStaysAsItWas) {
  TfPsqOrdemServico* f = Open();
  ASSERT_TRUE(f->adsOS->Locate(QStringLiteral("id"), 4));
  // Another program is writing: the delete waits briefly and gives up.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(database_.toUtf8().constData(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, so the program's delete cannot write until the
  // other connection rolls back.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // A 50 ms busy timeout makes the blocked delete give up quickly instead of holding up the test.
  DM->ADO->SetBusyTimeout(50);
  f->_btnExcluir->click();
  // The lock is released only after the click has returned, so the delete fails for certain.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // The question, answered YES by boxes_, and then the error report.
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[0].text, kPergunta);
  EXPECT_EQ(boxes_.boxes[1].text.toStdString(),
            QStringLiteral("Erro tentar excluir registro! (trunk\\fontes\\views\\Pesquisar.Ordem, line 124)")
                .toStdString());
  EXPECT_EQ(boxes_.boxes[1].flags, 16);
  EXPECT_EQ(f->Controller, nullptr);
  // A failed delete leaves the cursor where it was, and order 4 is still in the database.
  EXPECT_EQ(CurrentId(f), 4) << "the list was not read again";
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrdensServico WHERE id = 4")), 1);
}

TEST_F(PesquisarOrdemTest, AfterAlterarTheListShowsTheChangeOnTheSameOrder) {
  TfPsqOrdemServico* f = Open();
  // The operator's grouping stays, and the order is found in it again.
  View(f)->ColumnByFieldName(QStringLiteral("c.nome"))->SetGroupIndex(0);
  ASSERT_TRUE(f->adsOS->Locate(QStringLiteral("id"), 6));
  WithEditor(f->_btnAlterar, [&](TfOrdem& editor) {
    // The controller stays set for as long as the editor is open.
    EXPECT_NE(f->Controller, nullptr) << "kept while the action runs";
    TDataSet* ordem = editor.dsOrdem->DataSet();
    EXPECT_EQ(ordem->FieldByName(QStringLiteral("id"))->AsInteger(), 6);
    ordem->FieldByName(QStringLiteral("vlr_total"))->SetAsFloat(1234.5);
    editor._btnSalvar->click();
  });
  EXPECT_EQ(f->Controller, nullptr);
  EXPECT_TRUE(boxes_.boxes.empty()) << (boxes_.boxes.empty() ? "" : boxes_.boxes[0].text.toStdString());
  EXPECT_EQ(CurrentId(f), 6);
  // The list shows the saved amount on the same order, and the database holds it too.
  EXPECT_EQ(f->adsOSvlr_total->DisplayText(), QStringLiteral("1.234,50"));
  EXPECT_EQ(View(f)->GroupedColumnCount(), 1);
  ExpectGridOnCursor(f);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrdensServico WHERE id = 6 AND vlr_total = 1234.5")),
            1);
}

TEST_F(PesquisarOrdemTest, AfterIncluirTheNewOrderIsListedAndCurrent) {
  TfPsqOrdemServico* f = Open();
  ASSERT_TRUE(f->adsOS->Locate(QStringLiteral("id"), 2));
  WithEditor(f->_btnIncluir, [&](TfOrdem& editor) {
    // Incluir opens the editor on a new, unsaved record.
    EXPECT_EQ(editor.dsOrdem->DataSet()->State(), dsInsert);
    editor.dsOrdem->DataSet()->FieldByName(QStringLiteral("vlr_total"))->SetAsFloat(75);
    editor._btnSalvar->click();
  });
  EXPECT_TRUE(boxes_.boxes.empty()) << (boxes_.boxes.empty() ? "" : boxes_.boxes[0].text.toStdString());
  EXPECT_EQ(f->Controller, nullptr);
  EXPECT_EQ(Ids(f).size(), 9);
  // The new order is numbered 9, after the eight demonstration orders, and is listed last.
  EXPECT_EQ(Ids(f).last(), QStringLiteral("9"));
  EXPECT_EQ(CurrentId(f), 9);
  EXPECT_EQ(f->adsOSvlr_total->DisplayText(), QStringLiteral("75,00"));
  // RecNo equal to RecordCount means the cursor stands on the last record, the new order.
  EXPECT_EQ(f->adsOS->RecNo(), f->adsOS->RecordCount());
  ExpectGridOnCursor(f);
}

TEST_F(PesquisarOrdemTest, AlterarAndExcluirOnAnEmptyListPassZero) {
  Exec("DELETE FROM OrdensServico");
  TfPsqOrdemServico* f = Open();
  ASSERT_TRUE(f->adsOS->IsEmpty());

  // With no current record, Alterar passes order number 0, which the controller reports as not
  // found.
  f->_btnAlterar->click();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text.toStdString(),
            QStringLiteral("Código 0 não encontrado! (trunk\\fontes\\controler\\Controller.Ordem, line 105)")
                .toStdString());
  EXPECT_EQ(f->Controller, nullptr);

  // An order numbered 0 written meanwhile by another program is the one Excluir removes.
  Exec("INSERT INTO OrdensServico (id, vlr_total) VALUES (0, 1)");
  ASSERT_TRUE(f->adsOS->IsEmpty());
  // Excluir also passes 0 on an empty list, asks the question and removes the order numbered 0
  // from the database.
  f->_btnExcluir->click();
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[1].text, kPergunta);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrdensServico")), 0);
  EXPECT_TRUE(f->adsOS->IsEmpty());
  EXPECT_EQ(f->Controller, nullptr);
}

TEST_F(PesquisarOrdemTest, AListThatCannotBeReadIsReportedAndStaysClosed) {
  // Renaming the table makes the list's SELECT fail when the window opens.
  Exec("ALTER TABLE OrdensServico RENAME TO Outra");
  TfPsqOrdemServico* f = Open();
  EXPECT_TRUE(f->isVisible());
  // The window still shows, but its data set stays closed, and the error text names the missing
  // table.
  EXPECT_FALSE(f->adsOS->Active());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("OrdensServico")))
      << boxes_.boxes[0].text.toStdString();
  EXPECT_EQ(boxes_.boxes[0].flags, 16);
}

TEST_F(PesquisarOrdemTest, ImprimirShowsTheListInTheModalPreviewOnA4) {
  TfPsqOrdemServico* f = Open();
  int shown = 0;
  // The handler replaces showing the preview; it checks the printer's page size and renders the
  // pages so they can be counted.
  const PreviewHandler previous = SetPreviewHandler([&](QPrintPreviewDialog& dialog) {
    ++shown;
    EXPECT_EQ(dialog.printer()->pageLayout().pageSize().id(), QPageSize::A4);
    auto* pages = dialog.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    pages->updatePreview();
    // The eight demonstration orders fit on one page.
    EXPECT_EQ(pages->pageCount(), 1);
  });
  f->_btnImprimi->click();
  // The previous handler is restored right after the click, so later previews behave as before.
  SetPreviewHandler(previous);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(PesquisarOrdemTest, PdfWritesTheListWhereTheOperatorChose) {
  TfPsqOrdemServico* f = Open();
  QString answer = exe_.FilePath(QStringLiteral("lista.pdf"));
  SaveScript dialog([&] { return answer; });

  f->_btnExpPDF->click();
  ASSERT_EQ(dialog.requests.size(), 1u);
  // The first proposal is the program's folder with a trailing "/", the PDF filter and the default
  // file name.
  EXPECT_EQ(dialog.requests[0].InitialDir, exe_.Folder());
  EXPECT_TRUE(dialog.requests[0].InitialDir.endsWith(QLatin1Char('/')));
  EXPECT_EQ(dialog.requests[0].Filter, QStringLiteral("Arquivo PDF|*.pdf"));
  EXPECT_EQ(dialog.requests[0].FileName, QStringLiteral("RelatorioOrdens"));
  ASSERT_TRUE(QFile::exists(answer));
  const QString text = PdfText(answer);
  EXPECT_TRUE(text.contains(f->Caption())) << text.toStdString();
  for (const QString& title : kTitles)
    EXPECT_TRUE(text.contains(title)) << title.toStdString() << " in\n" << text.toStdString();
  // Each order as a row: its number, then its client (the order without one: its date).
  for (const auto& o : kDemo) {
    // Order 5 has neither client nor user, so its number is followed directly by its entry date.
    const QString cliente = *o.cliente != '\0' ? QString::fromUtf8(o.cliente) : QStringLiteral("06/05/2024");
    EXPECT_TRUE(text.contains(QStringLiteral(" %1 %2 ").arg(o.id).arg(cliente))) << o.id;
  }

  // A name typed without extension gets ".pdf"; the last name chosen is proposed next.
  answer = exe_.FilePath(QStringLiteral("semana"));
  f->_btnExpPDF->click();
  ASSERT_EQ(dialog.requests.size(), 2u);
  // The second proposal is the full path chosen the first time.
  EXPECT_EQ(dialog.requests[1].FileName, exe_.FilePath(QStringLiteral("lista.pdf")));
  EXPECT_TRUE(QFile::exists(exe_.FilePath(QStringLiteral("semana.pdf"))));
  EXPECT_FALSE(QFile::exists(exe_.FilePath(QStringLiteral("semana"))));

  // Cancelled: nothing written, the proposal unchanged.
  const QStringList before = QDir(exe_.Folder()).entryList(QDir::Files);
  // An empty answer acts as a cancel. It is pressed twice, so the fourth request shows that a
  // cancel leaves the proposal unchanged.
  answer.clear();
  f->_btnExpPDF->click();
  f->_btnExpPDF->click();
  ASSERT_EQ(dialog.requests.size(), 4u);
  EXPECT_EQ(dialog.requests[3].FileName, exe_.FilePath(QStringLiteral("semana.pdf")));
  // A cancelled export writes no file, so the folder listing is unchanged.
  EXPECT_EQ(QDir(exe_.Folder()).entryList(QDir::Files), before);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(PesquisarOrdemTest, LancarOsOpensANewListAtEveryPress) {
  auto* principal = CreateForm<TfPrincipal>(&app_);
  // Each press of this main-window button opens a new list owned by the main window; the global
  // points at the newest one.
  principal->dxBarLargeButton7->click();
  TfPsqOrdemServico* first = fPsqOrdemServico;
  ASSERT_NE(first, nullptr);
  principal->dxBarLargeButton7->click();
  TfPsqOrdemServico* second = fPsqOrdemServico;
  ASSERT_NE(second, first);
  for (TfPsqOrdemServico* f : {first, second}) {
    EXPECT_EQ(f->Owner(), principal);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Ids(f).size(), 8);
  }
  // Two lists can live side by side only with distinct object names.
  EXPECT_NE(first->objectName(), second->objectName());

  QPointer<TfPsqOrdemServico> closed(second);
  second->Close();
  // Closing a list clears the global that points at it.
  EXPECT_EQ(fPsqOrdemServico, nullptr);
  uitest::ProcessDeferredDeletes();
  // QPointer turns null once the closed window has been deleted, which happens when the deferred
  // deletes are processed.
  EXPECT_TRUE(closed.isNull()) << "freed once closed";
  // The first list is still open and still registered with the main window by its name.
  EXPECT_EQ(principal->FindComponent(first->Name()), first);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// The list grouped by client paints, and so do its preview and its PDF; with
// QUORVEL_SCREENSHOTS set to a folder, the pictures are kept there.
TEST_F(PesquisarOrdemTest, TheGroupedListItsPreviewAndItsPdfPaint) {
  // Fonts are installed before anything is painted, so text is drawn with them and not with
  // whatever the system offers.
  ui::InstallFonts();
  const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
  TfPsqOrdemServico* f = Open();
  View(f)->ColumnByFieldName(QStringLiteral("c.nome"))->SetGroupIndex(0);
  View(f)->ExpandAll();
  ASSERT_TRUE(f->adsOS->Locate(QStringLiteral("id"), 3));
  QApplication::processEvents();
  const QImage window = f->grab().toImage();
  // grab() works in device pixels, so the expected size is the window's size times the pixel
  // ratio.
  EXPECT_EQ(window.size(), QSize(894, 464) * window.devicePixelRatio());
  QSet<QRgb> colours;
  // Every third pixel along a row a third of the way down is sampled; more than two colours means
  // more than background and lines was painted.
  for (int x = 0; x < window.width(); x += 3) colours.insert(window.pixel(x, window.height() / 3));
  EXPECT_GT(colours.size(), 2);
  if (!folder.isEmpty()) window.save(QDir(folder).filePath(QStringLiteral("pesquisar.png")));

  // The preview is shown non-modally here, so its rendered pages can be grabbed and saved before
  // it is closed.
  const PreviewHandler previous = SetPreviewHandler([&](QPrintPreviewDialog& dialog) {
    dialog.show();
    auto* pages = dialog.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    pages->updatePreview();
    pages->fitInView();
    QApplication::processEvents();
    const QImage preview = dialog.grab().toImage();
    EXPECT_FALSE(preview.isNull());
    if (!folder.isEmpty()) preview.save(QDir(folder).filePath(QStringLiteral("preview.png")));
    dialog.close();
  });
  f->_btnImprimi->click();
  SetPreviewHandler(previous);

  const QString pdf = exe_.FilePath(QStringLiteral("agrupado.pdf"));
  SaveScript dialog([&] { return pdf; });
  // The export goes through the scripted save dialog, so the grouped list's PDF lands at the
  // chosen path.
  f->_btnExpPDF->click();
  ASSERT_TRUE(QFile::exists(pdf));
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Maria Aparecida Souza")));
  if (!folder.isEmpty()) {
    QProcess pdftoppm;
    // Renders only the first page, at 80 dpi, as a single PNG named pdf-page1 in the screenshot
    // folder.
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                    QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                    QStringLiteral("-singlefile"), pdf, QDir(folder).filePath(QStringLiteral("pdf-page1"))});
    EXPECT_TRUE(pdftoppm.waitForFinished(30000));
  }
  // Painting, previewing and exporting the grouped list raise no message.
  EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
