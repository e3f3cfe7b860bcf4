/*
 * Builds an SQLite shop database from a list of orders and a grid window bound to it, and gives
 * the tests helpers that read what the grid shows and drive it with synthetic mouse events. SetUp
 * prepares the owner, the database path and the localizer. Open then calls CreateShop to write the
 * schema and one row per order, sets up the data set with its fields and the data source, builds
 * the grid view and its columns inside a BeginUpdate/EndUpdate pair, shows the window and only
 * then opens the data set. TearDown resets the window before the owner. Logical, ShownTexts,
 * TitleCentre and FilterButton all find a column by its field name through the view.
 */
#include "tests/platform/grid/GridFixture.h"

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <map>

#include "platform/db/Field.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridTreeView.h"

namespace gridtest {

namespace {

// Runs a batch of one or more statements; a failure is recorded as a non-fatal test failure with
// SQLite's message, and the test goes on.
void Exec(sqlite3* db, const QString& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << "SQL failed: " << (error ? error : "?");
    sqlite3_free(error);
  }
}

// Wraps text in single quotes and doubles any quote inside it, so it's becomes 'it''s' and can go
// straight into the SQL text.
QString Quoted(const QString& text) {
  return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
         QLatin1Char('\'');
}

// Names in order of first appearance get ids 1, 2, ...
QString IdOf(std::map<QString, int>& ids, const QString& name) {
  // An empty name becomes SQL NULL and takes no id, so the order gets no client or user and the
  // joins in OrderListSql yield a null name for it.
  if (name.isEmpty()) return QStringLiteral("NULL");
  // emplace leaves an existing entry alone, so a repeated name keeps its first id; a new one gets
  // the map's size plus one, e.g. 1, 2, then 2 again, then 3.
  auto [it, added] = ids.emplace(name, static_cast<int>(ids.size()) + 1);
  return QString::number(it->second);
}

// Creates a field of type F with the given owner, names and labels it, and attaches it to the data
// set; the caller sets width or format on the returned pointer.
template <class F>
F* AddField(TComponent* owner, TDataSet* ds, const char* name, const char* label) {
  auto* field = new F(owner);
  field->SetFieldName(QString::fromUtf8(name));
  field->SetDisplayLabel(QString::fromUtf8(label));
  field->SetDataSet(ds);
  return field;
}

}  // namespace

// Selects the order columns with the client's and user's names through right joins, so orders with
// no client or no user still appear with null names.
QString OrderListSql() {
  return QStringLiteral(
      "SELECT os.id, c.nome, u.nome, os.dt_entrada, os.dt_saida, os.vlr_total, os.status\r\n"
      "FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON c.id = os.cliente_id) ON "
      "u.id = os.user_id;");
}

// ASSERT_* here only returns from this helper, so a failed open or a missing schema file stops the
// database being built but not the calling test.
void CreateShop(const QString& path, const std::vector<Order>& orders) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  QFile schema(QStringLiteral(QUORVEL_SCHEMA_FILE));
  ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
  Exec(db, QString::fromUtf8(schema.readAll()));
  std::map<QString, int> clients;
  std::map<QString, int> users;
  // Every insert runs in one transaction, ended by the COMMIT appended in the final Exec.
  QString sql = QStringLiteral("BEGIN;");
  for (const Order& o : orders) {
    const QString client = IdOf(clients, o.client);
    const QString user = IdOf(users, o.user);
    // The entry date fills both date columns (%3 is used twice); the total gets two decimals
    // (150.5 becomes 150.50) and the status flag is stored as -1 for true and 0 for false.
    sql += QStringLiteral(
               "INSERT INTO OrdensServico (cliente_id, user_id, dt_entrada, dt_saida, vlr_total, status) "
               "VALUES (%1, %2, %3, %3, %4, %5);")
               .arg(client, user, Quoted(o.entrada), QString::number(o.total, 'f', 2), o.status ? "-1" : "0");
  }
  // Clients and users are written after the orders, with the ids IdOf gave them; the maps iterate
  // by name, but the explicit ids keep the links right.
  for (const auto& [name, id] : clients)
    sql += QStringLiteral("INSERT INTO Clientes (id, nome) VALUES (%1, %2);").arg(id).arg(Quoted(name));
  for (const auto& [name, id] : users)
    sql += QStringLiteral("INSERT INTO Users (id, login, nome) VALUES (%1, 'l%1', %2);")
               .arg(id)
               .arg(Quoted(name));
  Exec(db, sql + QStringLiteral("COMMIT;"));
  sqlite3_close(db);
}

// Each test gets a fresh owner and a database file in its own folder; the localizer is loaded and
// activated before any grid exists.
void GridTest::SetUp() {
  owner_ = std::make_unique<TComponent>();
  path_ = folder_.FilePath(QStringLiteral("loja.db"));
  localizer_ = new TLocalizer(owner_.get());
  localizer_->LoadFromFile(QStringLiteral(QUORVEL_RESOURCES_DIR "/IdiomaBrasil.ini"));
  localizer_->SetLanguageIndex(1);
  localizer_->SetActive(true);
}

// The window goes first, then the owner that the fixture's components were created with.
void GridTest::TearDown() {
  window_.reset();
  owner_.reset();
}

// Must follow SetUp, since it uses path_ and owner_; it may run once per test, as it creates a new
// connection, data set and grid each time.
void GridTest::Open(const std::vector<Order>& orders) {
  CreateShop(path_, orders);
  TComponent* owner = owner_.get();
  connection_ = new TADOConnection(owner);
  connection_->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path_);
  list_ = new TADODataSet(owner);
  list_->SetName(QStringLiteral("adsOS"));
  list_->SetConnection(connection_);
  list_->SetCommandText(OrderListSql());
  // The fields are added in the order of the query's columns, so field index 0 is id and index 6
  // is status, the indices GridRowsTest passes as keys.
  AddField<TAutoIncField>(owner, list_, "id", "Código")->SetDisplayWidth(9);
  AddField<TWideStringField>(owner, list_, "c.nome", "Cliente")->SetDisplayWidth(30);
  AddField<TWideStringField>(owner, list_, "u.nome", "Recebeu")->SetDisplayWidth(20);
  AddField<TDateTimeField>(owner, list_, "dt_entrada", "Dt Entrada")
      ->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
  AddField<TDateTimeField>(owner, list_, "dt_saida", "Dt Saída")
      ->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
  AddField<TBCDField>(owner, list_, "vlr_total", "Vlr Total R$")
      ->SetDisplayFormat(QStringLiteral("#,##0.00"));
  AddField<TBooleanField>(owner, list_, "status", "Status")->SetDisplayWidth(10);
  source_ = new TDataSource(owner);
  source_->SetDataSet(list_);

  // The search window's size and face.
  ui::InstallFonts();
  window_ = std::make_unique<QWidget>();
  window_->setFont(ui::WindowFont());
  window_->resize(894, 464);
  auto* layout = new QVBoxLayout(window_.get());
  grid_ = new TGrid(owner, window_.get());
  grid_->SetName(QStringLiteral("cxGrid1"));
  layout->addWidget(grid_);
  view_ = new TGridDBTableView(owner, grid_);
  view_->SetName(QStringLiteral("cxGrid1DBTableView1"));
  // The columns, key field and navigator are configured between BeginUpdate and EndUpdate.
  view_->BeginUpdate();
  view_->DataController().SetDataSource(source_);
  view_->DataController().SetKeyFieldNames(QStringLiteral("id"));
  // One column per field, in the same order as the fields, all with centred titles.
  for (const char* name : {"id", "c.nome", "u.nome", "dt_entrada", "dt_saida", "vlr_total", "status"}) {
    TGridColumn* column = view_->CreateColumn();
    column->SetFieldName(QString::fromUtf8(name));
    column->SetHeaderAlignmentHorz(taCenter);
  }
  // Only the client column gets a fixed width; the tests check that 246 survives grouping,
  // ungrouping and fitting.
  Column(QStringLiteral("c.nome"))->SetWidth(246);
  view_->SetNavigatorVisible(true);
  // These five buttons are hidden; the navigator tests expect every other button to stay visible.
  for (auto button : {ui::gnbInsert, ui::gnbDelete, ui::gnbEdit, ui::gnbPost, ui::gnbSaveBookmark})
    view_->Navigator()->SetButtonVisible(button, false);
  view_->EndUpdate();
  // The window is shown before the data set opens, and the final processEvents lets the layout and
  // the first rows settle before the test looks at them.
  window_->show();
  list_->Open();
  QApplication::processEvents();
}

// Five orders: the second and third share a client, the fourth has neither client nor user, and
// ids run 1 to 5 in this order.
void GridTest::OpenSample() {
  Open({{QStringLiteral("Bruno Lima"), QStringLiteral("Carla"), QStringLiteral("2024-03-05 10:30:00"), 150.5,
         true},
        {QStringLiteral("Ana Souza"), QStringLiteral("Davi"), QStringLiteral("2024-03-06 08:00:00"), 20,
         false},
        {QStringLiteral("Ana Souza"), QStringLiteral("Carla"), QStringLiteral("2024-03-06 17:45:00"), 1234.56,
         true},
        {QString(), QString(), QStringLiteral("2024-04-01 09:00:00"), 0, false},
        {QStringLiteral("Célia Ramos"), QStringLiteral("Carla"), QStringLiteral("2024-04-02 12:00:00"), 99.99,
         true}});
}

// Returns the view's column index whose field name matches; when none does it records a failure
// and returns 0 so the caller still gets a usable index.
int GridTest::Logical(const QString& fieldName) const {
  for (int i = 0; i < view_->ColumnCount(); ++i)
    if (view_->Columns(i)->FieldName() == fieldName) return i;
  ADD_FAILURE() << "no column " << fieldName.toStdString();
  return 0;
}

// Walks the items the view currently shows, top to bottom: a group item adds its group text, a
// data item adds the display text of the column's field at the item's data row.
QStringList GridTest::ShownTexts(const QString& fieldName) const {
  QStringList texts;
  const int field = view_->Columns(Logical(fieldName))->FieldIndex();
  for (quintptr item : view_->ShownItems()) {
    if (view_->ItemIsGroup(item))
      texts << view_->ItemGroupText(item);
    else
      texts << view_->DataSet()->DisplayTextAt(view_->ItemDataRow(item), field);
  }
  return texts;
}

// The x is a third of the way into the section, not its middle; the y is the middle of the header.
QPoint GridTest::TitleCentre(const QString& fieldName) const {
  QHeaderView* header = view_->Header();
  const int logical = Logical(fieldName);
  return QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 3,
                header->height() / 2);
}

QPoint GridTest::FilterButton(const QString& fieldName) const {
  return view_->Header()->FilterButtonRect(Logical(fieldName)).center();
}

// Every event goes to the from widget, with its position mapped into from's coordinates even when
// the pointer is over to, the way a widget holding the mouse receives a drag.
void GridTest::Drag(QWidget* from, const QPoint& fromPos, QWidget* to, const QPoint& toPos) {
  const QPoint startGlobal = from->mapToGlobal(fromPos);
  const QPoint endGlobal = to->mapToGlobal(toPos);
  QMouseEvent press(QEvent::MouseButtonPress, fromPos, startGlobal, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(from, &press);
  // Four moves in equal steps between the two global points, e.g. from (0, 0) to (100, 40) through
  // (25, 10), (50, 20), (75, 30) and (100, 40); the left button stays held during the moves.
  for (int step = 1; step <= 4; ++step) {
    const QPoint global = startGlobal + (endGlobal - startGlobal) * step / 4;
    QMouseEvent move(QEvent::MouseMove, from->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(from, &move);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, from->mapFromGlobal(endGlobal), endGlobal, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(from, &release);
}

// A press and a release at the same point, with the given modifiers on both, sent straight to the
// widget.
void GridTest::Click(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers) {
  const QPoint global = widget->mapToGlobal(pos);
  QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, modifiers);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, modifiers);
  QApplication::sendEvent(widget, &release);
}

}  // namespace gridtest
