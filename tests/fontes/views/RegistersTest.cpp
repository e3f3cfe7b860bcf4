/*
 * Drives the demonstration shop's three register windows, opened from the main window, through
 * their layout, Tab order, delete questions, inserts, cancels and refused writes. A scripted
 * message-box handler lives for the whole fixture, records each box shown and returns queued
 * answers. A second raw SQLite connection to the same file plays another program: it reads back
 * what was stored, or takes an exclusive lock or deletes a row behind the form. Set-up gives the
 * data module a zero busy timeout, so a lock makes a write fail at once. Row counts such as eight
 * clients and eight services come from the demonstration data.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <deque>
#include <functional>

#include "fontes/dados/uDM.h"
#include "fontes/views/Clientes.h"
#include "fontes/views/Principal.h"
#include "fontes/views/Servicos.h"
#include "fontes/views/Usuarios.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdits.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Fonts.h"
#include "tests/fontes/views/DemoShopTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/UiTyping.h"
#include "tests/support/TestSupport.h"
#include "tools/AdminDatabase.h"
#include "tools/ServerConfigWriter.h"

namespace {

const QString kDeleteRecord = QStringLiteral("Delete record?");
const QString kDeleteClient = QStringLiteral("Deseja realmente excluir o registro?");
// Raw flag values the handler receives for each kind of box, compared as plain ints with
// ShownBox::flags.
constexpr int kOkCancelQuestion = 33;
constexpr int kYesNoQuestionNoDefault = 292;
constexpr int kErrorBox = 16;

// Answers message boxes from a script (OK once it runs out) and keeps what was asked.
class BoxScript {
 public:
  // Installs the handler and keeps whatever handler was there before. The lambda captures this, so
  // copying is deleted to stop a copy from restoring or using a handler bound to the wrong object.
  BoxScript()
      : previous_(SetMessageBoxHandler([this](const QString& text, const QString& caption, int flags) {
          boxes.push_back({text, caption, flags});
          // Once the queue is empty every further box is answered OK, so an empty script still
          // lets an error box close.
          if (answers_.empty()) return id::OK;
          const int answer = answers_.front();
          answers_.pop_front();
          return answer;
        })) {}
  // Restores the earlier handler so the script does not outlive the test that owns it.
  ~BoxScript() { SetMessageBoxHandler(previous_); }
  BoxScript(const BoxScript&) = delete;
  BoxScript& operator=(const BoxScript&) = delete;

  // Replaces the queue and clears the record, so a step's assertions count only the boxes shown
  // after it. With {id::OK, id::NO}, the first box gets OK, the second NO and any third OK.
  void Answer(const std::vector<int>& answers) {
    answers_.assign(answers.begin(), answers.end());
    boxes.clear();
  }

  // Every box shown since the last Answer call, in the order shown.
  std::vector<uitest::ShownBox> boxes;

 private:
  std::deque<int> answers_;
  MessageBoxHandler previous_;
};

// A second program on the same database file.
class OtherProgram {
 public:
  explicit OtherProgram(const QString& path) {
    // Opens read-write without create, so a wrong path fails here. The failure is only an EXPECT,
    // so the test goes on.
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  ~OtherProgram() { sqlite3_close(db_); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  void Exec(const char* sql) {
    char* error = nullptr;
    // The error text is streamed only when exec fails, and it is freed either way.
    EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  // The first column of every row, as text.
  QStringList Column(const QString& sql) {
    QStringList values;
    sqlite3_stmt* stmt = nullptr;
    // Stepping stops at the first result that is not a row, so an error simply ends the list
    // early.
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return values;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The focusable controls in the order Tab visits them, from the one with the focus.
QList<QWidget*> TabChain(QWidget* window) {
  // The focus chain is circular, so the walk ends when it comes back to the widget that had focus.
  // That widget is listed first whether or not it passes the filter, and the window must have a
  // focus widget.
  QWidget* start = window->focusWidget();
  QList<QWidget*> chain{start};
  for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled()) chain << w;
  return chain;
}

int GridRows(const TRegisterForm* f) {
  // Counts the grid model's rows, which the tests compare with the data set's RecordCount or with
  // the database.
  return f->DBGrid1->model()->rowCount();
}

void Press(TDBNavigator* navigator, TNavigateBtn button) {
  // A click on a disabled button would do nothing, so enablement is asserted first. The ASSERT
  // leaves only Press; the calling test keeps running and records the failure.
  ASSERT_TRUE(navigator->Button(button)->isEnabled()) << TDBNavigator::ButtonName(button).toStdString();
  QTest::mouseClick(navigator->Button(button), Qt::LeftButton);
}

void CtrlDelete(TDBGrid* grid) {
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
}

using uitest::TypeInto;

// The registers of the demonstration shop, opened from the main window.
class RegistersTest : public DemoShopTest {
 protected:
  void SetUp() override {
    DemoShopTest::SetUp();
    // Base set-up may have failed fatally, and then there is no data module to configure.
    if (HasFatalFailure()) return;
    // A lock held elsewhere is reported at once instead of after a wait.
    DM->ADO->SetBusyTimeout(0);
  }

  TfClientes* OpenClientes() {
    // The click makes the main window create the form and set the global fClientes, which is then
    // returned.
    QTest::mouseClick(fPrincipal->dxBarLargeButton4, Qt::LeftButton);
    return fClientes;
  }
  TfServicos* OpenServicos() {
    QTest::mouseClick(fPrincipal->dxBarLargeButton5, Qt::LeftButton);
    return fServicos;
  }
  TfUsuarios* OpenUsuarios() {
    QTest::mouseClick(fPrincipal->dxBarLargeButton6, Qt::LeftButton);
    return fUsuarios;
  }
  TRegisterForm* OpenByName(const QString& caption) {
    if (caption == QStringLiteral("Clientes")) return OpenClientes();
    if (caption == QStringLiteral("Serviços")) return OpenServicos();
    // Any caption other than the two above opens the users window.
    return OpenUsuarios();
  }
  // A fresh connection for each query sees only committed data and is closed again before the next
  // step.
  QStringList Db(const QString& sql) { return OtherProgram(database_).Column(sql); }

  // Built with the fixture, before SetUp runs, so the scripted handler is in place for the whole
  // test.
  BoxScript boxes_;
};

TEST_F(RegistersTest, EachWindowIsLaidOutAsDesigned) {
  struct Box {
    const char* name;
    QRect geometry;
    const char* field;
    const char* label;
  };
  struct Label {
    const char* name;
    const char* text;
    QPoint pos;
  };
  // One row per window. The clients grid drops dgConfirmDelete and the users grid drops only
  // dgEditing. The id box is read-only in its own right, and sky blue, in clients and users.
  const struct {
    const char* caption;
    const char* name;
    const char* panel;
    TDataSet* dataSet;
    int gridHeight;
    int panelHeight;
    TDBGridOptions gridOptions;
    std::vector<Label> labels;
    std::vector<Box> boxes;
    bool idSkyBlue;
  } windows[] = {
      {"Clientes",
       "fClientes",
       "pBotton",
       DM->adsClientes,
       276,
       200,
       TDBGrid::kDefaultOptions & ~(dgEditing | dgConfirmDelete),
       {{"Label1", "Código", {72, 24}}, {"Label2", "Nome", {72, 64}}, {"Label3", "Telefone", {72, 104}}},
       {{"DBEdit1", {72, 43, 81, 21}, "id", "Código"},
        {"cxDBTextEdit1", {72, 80, 121, 21}, "nome", "Nome"},
        {"cxDBTextEdit2", {72, 120, 121, 21}, "telefone", "Telefone"}},
       true},
      {"Serviços",
       "fServicos",
       "Panel1",
       DM->adsServicos,
       311,
       165,
       TDBGrid::kDefaultOptions,
       {{"Label1", "Código", {72, 24}}, {"Label2", "Descrição", {72, 64}}},
       {{"DBEdit1", {72, 40, 121, 21}, "id", "Código"},
        {"cxDBTextEdit1", {72, 80, 121, 21}, "descricao", "Descrição"}},
       false},
      {"Usuários",
       "fUsuarios",
       "Panel1",
       DM->adsUsers,
       276,
       200,
       TDBGrid::kDefaultOptions & ~dgEditing,
       {{"Label1", "Código", {72, 24}},
        {"Label2", "Login", {72, 64}},
        {"Label3", "Nome", {72, 104}},
        {"Label4", "Senha", {72, 144}}},
       {{"DBEdit1", {72, 37, 89, 21}, "id", "Código"},
        {"cxDBTextEdit1", {72, 80, 121, 21}, "login", "Login"},
        {"cxDBTextEdit2", {72, 121, 353, 21}, "nome", "Nome"},
        {"cxDBTextEdit3", {72, 160, 121, 21}, "password", "Senha"}},
       true},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.caption);
    TRegisterForm* f = OpenByName(QString::fromUtf8(w.caption));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Owner(), fPrincipal);
    EXPECT_EQ(f->objectName(), QString::fromLatin1(w.name));
    EXPECT_EQ(f->Caption(), QString::fromUtf8(w.caption));
    EXPECT_EQ(f->size(), QSize(734, 501));
    EXPECT_EQ(f->BorderStyle(), bsSizeable);
    EXPECT_NE(f->minimumSize(), f->maximumSize()) << "sizeable";
    EXPECT_EQ(f->font(), ui::WindowFont());
    EXPECT_EQ(f->DataSource1->Name(), QStringLiteral("DataSource1"));
    EXPECT_EQ(f->DataSource1->DataSet(), w.dataSet);
    EXPECT_TRUE(w.dataSet->Active()) << "opened when shown";

    // Grid, navigator and panel are stacked from the top. For clients: a grid of 276, the
    // navigator at y 276 with height 25, and the panel at 301 with height 200, which ends at the
    // window height of 501. For services: 311 + 25 + 165 = 501.
    EXPECT_EQ(f->DBGrid1->geometry(), QRect(0, 0, 734, w.gridHeight));
    EXPECT_EQ(f->DBGrid1->Options(), w.gridOptions);
    EXPECT_EQ(GridRows(f), w.dataSet->RecordCount());
    EXPECT_EQ(f->DBNavigator1->geometry(), QRect(0, w.gridHeight, 734, 25));
    EXPECT_EQ(f->DBNavigator1->VisibleButtons(), kAllNavButtons);
    EXPECT_TRUE(f->DBNavigator1->ConfirmDelete());
    auto* panel = f->findChild<QFrame*>(QString::fromLatin1(w.panel));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(0, w.gridHeight + 25, 734, w.panelHeight));
    EXPECT_EQ(panel->frameShape(), QFrame::NoFrame);

    for (const Label& l : w.labels) {
      auto* label = panel->findChild<QLabel*>(QString::fromLatin1(l.name));
      ASSERT_NE(label, nullptr) << l.name;
      EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
      EXPECT_EQ(label->pos(), l.pos) << l.name;
    }
    for (const Box& b : w.boxes) {
      auto* box = panel->findChild<TCustomDBEdit*>(QString::fromLatin1(b.name));
      ASSERT_NE(box, nullptr) << b.name;
      EXPECT_EQ(box->geometry(), b.geometry) << b.name;
      EXPECT_EQ(box->DataSource(), f->DataSource1);
      EXPECT_EQ(box->DataField(), QString::fromLatin1(b.field));
      EXPECT_EQ(box->accessibleName(), QString::fromUtf8(b.label)) << b.name;
      // The box holding the focus is left out of the cursor check.
      if (box != f->focusWidget()) {
        EXPECT_EQ(box->cursorPosition(), 0) << b.name << ": a long text shows its start";
      }
    }
    auto* id = panel->findChild<TDBEdit*>(QStringLiteral("DBEdit1"));
    // All three id boxes refuse typing, but only clients and users set the box's own ReadOnly. In
    // services the refusal comes from the field, so the box keeps its normal colour.
    EXPECT_TRUE(id->isReadOnly());
    EXPECT_EQ(id->ReadOnly(), w.idSkyBlue) << "the box itself read-only, or only its field";
    EXPECT_EQ(id->Color() == QColor(166, 202, 240), w.idSkyBlue);
    EXPECT_EQ(id->text(), QStringLiteral("00001"));

    for (QWidget* control : f->findChildren<QWidget*>()) {
      const QString name = control->objectName();
      // Nameless children and Qt's internal qt_ widgets are skipped. Every other named control
      // must describe itself by its object name.
      if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
      EXPECT_EQ(control->accessibleDescription(), name);
      // Labels are exempt from needing an accessible name; every other control needs one.
      if (qobject_cast<QLabel*>(control) == nullptr) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << name.toStdString();
      }
    }
    f->Close();
  }
}

TEST_F(RegistersTest, KeyboardOrderAndInitialFocus) {
  TfClientes* c = OpenClientes();
  EXPECT_EQ(c->focusWidget(), c->cxDBTextEdit1);
  // Clients and users start in the name box and reach the id box and grid last. Services start in
  // the grid.
  EXPECT_EQ(TabChain(c), (QList<QWidget*>{c->cxDBTextEdit1, c->cxDBTextEdit2, c->DBEdit1, c->DBGrid1}));
  TfServicos* s = OpenServicos();
  EXPECT_EQ(s->focusWidget(), s->DBGrid1);
  EXPECT_EQ(TabChain(s), (QList<QWidget*>{s->DBGrid1, s->cxDBTextEdit1, s->DBEdit1}));
  TfUsuarios* u = OpenUsuarios();
  EXPECT_EQ(u->focusWidget(), u->cxDBTextEdit1);
  EXPECT_EQ(TabChain(u),
            (QList<QWidget*>{u->cxDBTextEdit1, u->cxDBTextEdit2, u->cxDBTextEdit3, u->DBEdit1, u->DBGrid1}));
  // No navigator button ever takes the focus, so the Tab chains above stay free of them.
  for (TRegisterForm* f : std::initializer_list<TRegisterForm*>{c, s, u})
    for (int b = 0; b < kNavigateButtonCount; ++b)
      EXPECT_EQ(f->DBNavigator1->Button(static_cast<TNavigateBtn>(b))->focusPolicy(), Qt::NoFocus);

  // Tab really moves along the order.
  c->cxDBTextEdit1->setFocus();
  // The Tab key is sent to the box, not to the window, so focus really moves through the chain.
  QTest::keyClick(c->cxDBTextEdit1, Qt::Key_Tab);
  EXPECT_EQ(c->focusWidget(), c->cxDBTextEdit2);
}

TEST_F(RegistersTest, DeletingAClientWithTheNavigatorAsksTwice) {
  const struct {
    std::vector<int> answers;
    size_t questions;
    bool deleted;
  } cases[] = {
      {{id::CANCEL}, 1, false},
      {{id::OK, id::NO}, 2, false},
      {{id::OK, id::YES}, 2, true},
  };
  TfClientes* f = OpenClientes();
  for (const auto& c : cases) {
    // The trace value encodes the case: 10 is one question with no delete, 20 is two questions
    // with no delete, 21 is two questions and a delete.
    SCOPED_TRACE(c.questions * 10 + c.deleted);
    const int rows = DM->adsClientes->RecordCount();
    // The id is read before the delete, while the current record is still the one about to go.
    const QString id = DM->adsClientesid->AsString();
    boxes_.Answer(c.answers);
    Press(f->DBNavigator1, nbDelete);
    ASSERT_EQ(boxes_.boxes.size(), c.questions);
    EXPECT_EQ(boxes_.boxes[0].text, kDeleteRecord);
    EXPECT_EQ(boxes_.boxes[0].flags, kOkCancelQuestion);
    if (c.questions == 2) {
      EXPECT_EQ(boxes_.boxes[1].text, kDeleteClient);
      EXPECT_EQ(boxes_.boxes[1].caption, QStringLiteral("CONFIRME"));
      EXPECT_EQ(boxes_.boxes[1].flags, kYesNoQuestionNoDefault);
    }
    // Only the OK-then-YES case removes a row from the data set, the grid and the database
    // together.
    EXPECT_EQ(DM->adsClientes->RecordCount(), rows - (c.deleted ? 1 : 0));
    EXPECT_EQ(GridRows(f), DM->adsClientes->RecordCount());
    EXPECT_EQ(Db(QStringLiteral("SELECT id FROM Clientes WHERE id = %1").arg(id)).size(), c.deleted ? 0 : 1);
  }
}

TEST_F(RegistersTest, CtrlDeleteInTheClientsGridAsksOnlyTheDataModule) {
  TfClientes* f = OpenClientes();
  const struct {
    int answer;
    int rowsLeft;
  } cases[] = {{id::NO, 8}, {id::YES, 7}};
  for (const auto& c : cases) {
    boxes_.Answer({c.answer});
    CtrlDelete(f->DBGrid1);
    // The clients grid lacks dgConfirmDelete, so the only box is the data module's own question.
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, kDeleteClient);
    EXPECT_EQ(boxes_.boxes[0].flags, kYesNoQuestionNoDefault);
    EXPECT_EQ(Db(QStringLiteral("SELECT id FROM Clientes")).size(), c.rowsLeft);
  }
}

TEST_F(RegistersTest, ServicesAndUsersAskDeleteRecordOnce) {
  const struct {
    const char* caption;
    const char* table;
    bool withGrid;  // Ctrl+Delete in the grid, else the navigator
  } cases[] = {
      {"Serviços", "Servicos", false},
      {"Serviços", "Servicos", true},
      {"Usuários", "Users", false},
      {"Usuários", "Users", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + (c.withGrid ? " grid" : " navigator"));
    TRegisterForm* f = OpenByName(QString::fromUtf8(c.caption));
    const QString count = QStringLiteral("SELECT id FROM %1").arg(QString::fromLatin1(c.table));
    // Picks the path under test: Ctrl+Delete on the grid, or the navigator's Delete button.
    const auto remove = [&] { c.withGrid ? CtrlDelete(f->DBGrid1) : Press(f->DBNavigator1, nbDelete); };
    const int before = Db(count).size();

    // Cancel at the only question must leave the table as it was.
    boxes_.Answer({id::CANCEL});
    remove();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, kDeleteRecord);
    EXPECT_EQ(boxes_.boxes[0].flags, kOkCancelQuestion);
    EXPECT_EQ(Db(count).size(), before);

    boxes_.Answer({id::OK});
    remove();
    // After OK no second box appears, unlike clients, where the data module asks again.
    EXPECT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(Db(count).size(), before - 1);
    EXPECT_EQ(GridRows(f), before - 1);
    f->Close();
  }
}

TEST_F(RegistersTest, CodeBoxesCannotBeTypedInto) {
  for (const char* caption : {"Clientes", "Serviços", "Usuários"}) {
    SCOPED_TRACE(caption);
    TRegisterForm* f = OpenByName(QString::fromUtf8(caption));
    auto* id = f->findChild<TDBEdit*>(QStringLiteral("DBEdit1"));
    // The code box refuses the keys: its text stays the first record's code and the data set stays
    // in browse.
    TypeInto(id, QStringLiteral("99"));
    EXPECT_EQ(id->text(), QStringLiteral("00001"));
    EXPECT_EQ(f->DataSource1->DataSet()->State(), dsBrowse);
    f->Close();
  }
  // Checked once after all three windows: refusing keys must never raise a box.
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(RegistersTest, UsersGridHidesThePasswordAndTheBoxEchoesStars) {
  TfUsuarios* f = OpenUsuarios();
  // Three model columns, with the password left out, while the password box still shows the stored
  // value.
  EXPECT_EQ(f->DBGrid1->model()->columnCount(), 3);
  EXPECT_EQ(f->DBGrid1->ColumnOfField(QStringLiteral("password")), -1);
  for (const char* field : {"id", "login", "nome"})
    EXPECT_GE(f->DBGrid1->ColumnOfField(QString::fromLatin1(field)), 0) << field;
  EXPECT_EQ(f->cxDBTextEdit3->text(), QStringLiteral("senha"));
  EXPECT_EQ(f->cxDBTextEdit3->echoMode(), QLineEdit::Password);
  // Five stars stand for the five characters of the stored value.
  EXPECT_EQ(f->cxDBTextEdit3->displayText(), QStringLiteral("*****"));
}

TEST_F(RegistersTest, AClientAddedWithTheNavigatorIsStoredAndListedOnReopening) {
  TfClientes* f = OpenClientes();
  Press(f->DBNavigator1, nbInsert);
  // After Insert the grid's current row follows the data set's new current row.
  EXPECT_EQ(f->DBGrid1->currentIndex().row(), DM->adsClientes->CurrentRow())
      << "the new row is the one selected";
  TypeInto(f->cxDBTextEdit1, QStringLiteral("Zélia Gonçalves"));
  TypeInto(f->cxDBTextEdit2, QStringLiteral("(27) 3322-1100"));
  Press(f->DBNavigator1, nbPost);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(DM->adsClientes->State(), dsBrowse);
  EXPECT_EQ(Db(QStringLiteral("SELECT telefone FROM Clientes WHERE nome = 'Zélia Gonçalves'")),
            QStringList{QStringLiteral("(27) 3322-1100")});

  // The guard becomes null once Qt deletes the form, which happens only after deferred deletes are
  // processed.
  QPointer<TfClientes> first(f);
  f->Close();
  EXPECT_EQ(fClientes, nullptr);
  // Closing the window clears the global form pointer and closes the shared data set.
  EXPECT_FALSE(DM->adsClientes->Active());
  uitest::ProcessDeferredDeletes();
  EXPECT_TRUE(first.isNull()) << "freed once closed";

  f = OpenClientes();
  // Eight demonstration clients plus the one just posted.
  EXPECT_EQ(GridRows(f), 9);
  EXPECT_TRUE(DM->adsClientes->Locate(QStringLiteral("nome"), QStringLiteral("Zélia Gonçalves")));
  EXPECT_EQ(f->cxDBTextEdit2->text(), QStringLiteral("(27) 3322-1100"));
}

TEST_F(RegistersTest, CancelDropsWhatWasTypedQuietlyInEveryRegister) {
  const QString longText(256, QLatin1Char('x'));
  for (const char* caption : {"Clientes", "Serviços", "Usuários"}) {
    for (const QString& typed : {QStringLiteral("Zélia Gonçalves"), longText}) {
      // Three windows, two texts and two ways to start give twelve runs. Each opens a fresh window
      // and frees it at the end.
      for (const TNavigateBtn start : {nbInsert, nbEdit}) {
        SCOPED_TRACE(std::string(caption) + (start == nbInsert ? " insert " : " edit ") +
                     std::to_string(typed.size()));
        TRegisterForm* f = OpenByName(QString::fromUtf8(caption));
        TDataSet* ds = f->DBNavigator1->DataSource()->DataSet();
        auto* box = f->findChild<QLineEdit*>(QStringLiteral("cxDBTextEdit1"));
        ASSERT_NE(box, nullptr);
        const int rows = GridRows(f);
        const QString before = box->text();
        // An empty script answers any box with OK but still records it, so a box shown here fails
        // the check below.
        boxes_.Answer({});
        Press(f->DBNavigator1, start);
        TypeInto(box, typed);
        Press(f->DBNavigator1, nbCancel);
        // The streamed message is evaluated only when the check fails, that is when the list is
        // not empty, so front() is safe to call.
        EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.boxes.front().text.toStdString();
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(GridRows(f), rows);
        EXPECT_EQ(box->text(), before);
        // Leaving the box afterwards writes nothing either.
        f->DBGrid1->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(boxes_.boxes.empty());
        EXPECT_EQ(ds->State(), dsBrowse);
        f->Close();
        uitest::ProcessDeferredDeletes();
      }
    }
  }
  // None of the twelve runs may change the stored clients.
  EXPECT_EQ(Db(QStringLiteral("SELECT count(*) FROM Clientes")), QStringList{"8"});
  EXPECT_EQ(Db(QStringLiteral("SELECT nome FROM Clientes WHERE id = 1")),
            QStringList{QStringLiteral("Maria Aparecida Souza")});
}

TEST_F(RegistersTest, ANameLongerThanTheColumnIsRefusedAndKept) {
  TfClientes* f = OpenClientes();
  Press(f->DBNavigator1, nbInsert);
  const QString tooLong(256, QLatin1Char('x'));
  // A 256-character name, one more than the limit named in the error box.
  TypeInto(f->cxDBTextEdit1, tooLong);
  Press(f->DBNavigator1, nbPost);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("255 caracteres")))
      << boxes_.boxes[0].text.toStdString();
  EXPECT_EQ(boxes_.boxes[0].caption, QStringLiteral("Quorvel"));
  EXPECT_EQ(boxes_.boxes[0].flags, kErrorBox);
  // The refused post keeps the insert open with the typed text, and nothing reaches the table.
  EXPECT_EQ(DM->adsClientes->State(), dsInsert);
  EXPECT_EQ(f->cxDBTextEdit1->text(), tooLong);
  EXPECT_EQ(Db(QStringLiteral("SELECT id FROM Clientes")).size(), 8);

  // Corrected, it goes in.
  boxes_.Answer({});
  // A 255-character name is exactly at the limit and is stored.
  TypeInto(f->cxDBTextEdit1, QString(255, QLatin1Char('y')));
  Press(f->DBNavigator1, nbPost);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Db(QStringLiteral("SELECT length(nome) FROM Clientes WHERE nome LIKE 'y%'")), QStringList{"255"});
}

TEST_F(RegistersTest, AWriteRefusedByALockElsewhereIsReportedAndCanBeRetried) {
  const struct {
    const char* what;
    std::function<void(TfClientes*)> begin;
    const char* expected;  // in the table once the lock is gone
  } cases[] = {
      {"insert",
       [](TfClientes* f) {
         Press(f->DBNavigator1, nbInsert);
         TypeInto(f->cxDBTextEdit1, QStringLiteral("Cliente Novo"));
       },
       "Cliente Novo"},
      {"edit", [](TfClientes* f) { TypeInto(f->cxDBTextEdit1, QStringLiteral("Maria Souza")); },
       "Maria Souza"},
  };
  TfClientes* f = OpenClientes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases start on the first row. The edit case changes that row's name by typing alone.
    DM->adsClientes->First();
    c.begin(f);
    // Recorded so the failed post can be shown to leave the data set in insert or edit, as it was.
    const TDataSetState state = DM->adsClientes->State();
    {
      OtherProgram other(database_);
      // With a zero busy timeout the form's post meets the exclusive lock and fails at once
      // instead of waiting.
      other.Exec("BEGIN EXCLUSIVE");
      boxes_.Answer({});
      Press(f->DBNavigator1, nbPost);
      ASSERT_EQ(boxes_.boxes.size(), 1u);
      EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("bloqueado")))
          << boxes_.boxes[0].text.toStdString();
      EXPECT_EQ(boxes_.boxes[0].flags, kErrorBox);
      EXPECT_EQ(DM->adsClientes->State(), state);
      // The typed text is still in the box, ready for the retry.
      EXPECT_EQ(f->cxDBTextEdit1->text(), QString::fromUtf8(c.expected));
      other.Exec("ROLLBACK");
    }
    boxes_.Answer({});
    Press(f->DBNavigator1, nbPost);
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_EQ(DM->adsClientes->State(), dsBrowse);
    EXPECT_EQ(
        Db(QStringLiteral("SELECT nome FROM Clientes WHERE nome = '%1'").arg(QString::fromUtf8(c.expected)))
            .size(),
        1);
  }
}

TEST_F(RegistersTest, ADeleteRefusedByALockIsReportedAndTheRowStays) {
  TfServicos* f = OpenServicos();
  OtherProgram other(database_);
  other.Exec("BEGIN EXCLUSIVE");
  // OK answers the delete question. The error box that follows gets OK from the empty queue.
  boxes_.Answer({id::OK});
  Press(f->DBNavigator1, nbDelete);
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[0].text, kDeleteRecord);
  EXPECT_TRUE(boxes_.boxes[1].text.contains(QStringLiteral("bloqueado")));
  EXPECT_EQ(boxes_.boxes[1].flags, kErrorBox);
  // The grid still lists 8 services and the current record is still the first, whose code is
  // 00001.
  EXPECT_EQ(GridRows(f), 8);
  EXPECT_EQ(f->DBEdit1->text(), QStringLiteral("00001"));
  other.Exec("ROLLBACK");
  EXPECT_EQ(Db(QStringLiteral("SELECT id FROM Servicos")).size(), 8);
}

TEST_F(RegistersTest, AChangeToARowDeletedElsewhereIsReportedAndCanBeCancelled) {
  TfClientes* f = OpenClientes();
  TypeInto(f->cxDBTextEdit1, QStringLiteral("Maria A. Souza"));
  // The row the form is editing disappears behind the form, through a connection that closes at
  // the end of the statement.
  OtherProgram(database_).Exec("DELETE FROM Clientes WHERE id = 1");
  Press(f->DBNavigator1, nbPost);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("excluído por outro")))
      << boxes_.boxes[0].text.toStdString();
  // The refused post keeps the edit open with the typed text, so the user can still cancel.
  EXPECT_EQ(DM->adsClientes->State(), dsEdit);
  EXPECT_EQ(f->cxDBTextEdit1->text(), QStringLiteral("Maria A. Souza"));

  Press(f->DBNavigator1, nbCancel);
  EXPECT_EQ(DM->adsClientes->State(), dsBrowse);
  // Cancel puts back the row as it was loaded, even though the row is gone from the table.
  EXPECT_EQ(f->cxDBTextEdit1->text(), QStringLiteral("Maria Aparecida Souza"));
}

TEST_F(RegistersTest, TwoWindowsShareTheDataSetAndClosingEitherClosesIt) {
  TfClientes* first = OpenClientes();
  TfClientes* second = OpenClientes();
  ASSERT_NE(first, second);
  // The global pointer follows the newest window; the first keeps the plain object name.
  EXPECT_EQ(fClientes, second) << "the newest";
  EXPECT_EQ(first->objectName(), QStringLiteral("fClientes"));
  EXPECT_NE(second->objectName(), first->objectName()) << "names stay unique under the owner";
  EXPECT_EQ(GridRows(first), 8);
  EXPECT_EQ(GridRows(second), 8);

  // Closing either window closes the data set both share, so the other grid empties and its Insert
  // button turns off.
  first->Close();
  EXPECT_FALSE(DM->adsClientes->Active());
  EXPECT_EQ(fClientes, nullptr) << "cleared by whichever window closes";
  EXPECT_EQ(GridRows(second), 0);
  EXPECT_FALSE(second->DBNavigator1->Button(nbInsert)->isEnabled());

  second->Close();
  uitest::ProcessDeferredDeletes();
  // A fresh window reopens the data set and lists all 8 clients again.
  EXPECT_EQ(GridRows(OpenClientes()), 8);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// Each window paints its rows; with QUORVEL_SCREENSHOTS set to a folder, the pictures
// are kept there.
TEST_F(RegistersTest, EachWindowPaintsItsRows) {
  // Fonts are installed first so rows are drawn with real glyphs.
  ui::InstallFonts();
  const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
  const struct {
    const char* caption;
    const char* file;
  } windows[] = {{"Clientes", "clientes.png"}, {"Serviços", "servicos.png"}, {"Usuários", "usuarios.png"}};
  for (const auto& w : windows) {
    TRegisterForm* f = OpenByName(QString::fromUtf8(w.caption));
    const QImage picture = f->grab().toImage();
    // The grab is in device pixels, so its size is the window size scaled by the pixel ratio.
    EXPECT_EQ(picture.size(), QSize(734, 501) * picture.devicePixelRatio());
    // The grid's first row holds text: not all of its pixels are alike.
    const QRect row =
        f->DBGrid1->visualRect(f->DBGrid1->model()->index(0, 1)).intersected(f->DBGrid1->viewport()->rect());
    const QPoint origin = f->DBGrid1->viewport()->mapTo(f, row.topLeft());
    QSet<QRgb> colours;
    // Samples one horizontal line through the middle of the cell. Text gives at least two colours,
    // while an empty cell would give one.
    for (int x = origin.x(); x < origin.x() + row.width(); ++x)
      colours.insert(picture.pixel(x, origin.y() + row.height() / 2));
    EXPECT_GT(colours.size(), 1) << w.caption;
    // Pictures are written only when the folder variable is set; the check above runs either way.
    if (!folder.isEmpty()) picture.save(QDir(folder).filePath(QString::fromLatin1(w.file)));
    f->Close();
  }
}

}  // namespace
