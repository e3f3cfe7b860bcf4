/*
 * Binds a stored key field to a list data set, showing the list row's name in an editable combo
 * box. LookupListModel reads the list source row by row without moving its cursor and maps keys to
 * rows, while TDBLookupComboBox shows the current field's key as that row and writes a chosen
 * row's key back through its field link. Choosing, typing or clearing first puts the data set into
 * edit state through the link, and every path ends in the link's Reset so the box shows the field
 * again. The model's reset after a list reload also triggers Reset, so the shown row follows the
 * list.
 */
#include "platform/ui/DBLookup.h"

#include <QAbstractListModel>
#include <QCompleter>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/EventGuard.h"

namespace ui {

namespace {

// Keys of both kinds compare as numbers: QVariant(5) and QVariant("5") both read as 5 and are
// equal. Two invalid keys are equal; an invalid key never equals a valid one.
bool KeysEqual(const QVariant& a, const QVariant& b) {
  if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
  bool aNumber = false, bNumber = false;
  const qlonglong x = a.toLongLong(&aNumber);
  const qlonglong y = b.toLongLong(&bNumber);
  if (aNumber && bNumber) return x == y;
  return a.toString() == b.toString();
}

}  // namespace

// The rows of the list source as names (display) and keys (Qt::UserRole), read
// without moving the list's cursor.
class LookupListModel : public QAbstractListModel {
 public:
  explicit LookupListModel(QObject* parent) : QAbstractListModel(parent), link_(*this) {}
  ~LookupListModel() override { link_.SetDataSource(nullptr); }

  TDataSource* Source() const { return link_.DataSource(); }
  void SetSource(TDataSource* source) {
    link_.SetDataSource(source);
    Reload();
  }
  const QString& KeyField() const { return keyField_; }
  const QString& ListField() const { return listField_; }
  void SetFields(const QString& keyField, const QString& listField) {
    keyField_ = keyField;
    listField_ = listField;
    Reload();
  }

  // Reads the key by row index, so the list's current row is left where it is.
  QVariant KeyAt(int row) const {
    const TDataSet* ds = DataSet();
    if (ds == nullptr || key_ == nullptr || row < 0 || row >= rows_) return {};
    return ds->ValueAt(row, key_->Index());
  }

  // The row index is built on first use after each Reload. Rows are inserted from last to first,
  // so for a duplicate key the lowest row overwrites the others and wins.
  int RowOfKey(const QVariant& key) const {
    if (!key.isValid() || key_ == nullptr) return -1;
    if (!indexed_) {
      byKey_.clear();
      for (int row = rows_ - 1; row >= 0; --row) byKey_.insert(KeyText(KeyAt(row)), row);
      indexed_ = true;
    }
    return byKey_.value(KeyText(key), -1);
  }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }

  QVariant data(const QModelIndex& index, int role) const override {
    const TDataSet* ds = DataSet();
    if (ds == nullptr || list_ == nullptr || index.row() < 0 || index.row() >= rows_) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      return ds->DisplayTextAt(index.row(), list_->Index());
    if (role == Qt::UserRole) return KeyAt(index.row());
    return {};
  }

 private:
  // Any change to the list's data or its open state rebuilds the rows, and that model reset makes
  // the box show its field again.
  class Link : public TDataLink {
   public:
    explicit Link(LookupListModel& model) : model_(model) {}

   protected:
    void ActiveChanged() override { model_.Reload(); }
    void DataSetChanged() override { model_.Reload(); }
    // The list's own cursor plays no part.
    void DataSetScrolled(int /*distance*/) override {}

   private:
    LookupListModel& model_;
  };

  // Numbers are normalised before hashing so a key read as the string "7" and one read as the
  // integer 7 land in the same bucket, matching KeysEqual.
  static QString KeyText(const QVariant& key) {
    bool number = false;
    const qlonglong value = key.toLongLong(&number);
    return number ? QString::number(value) : key.toString();
  }

  TDataSet* DataSet() const { return link_.Active() ? link_.DataSet() : nullptr; }

  // Both fields must be found for any row to show; with a misnamed field the list is empty. When
  // both are misnamed, the list field is the one named.
  void Reload() {
    // A misnamed field is a mistake of the window: said at once, with an empty list.
    TField* key = nullptr;
    TField* list = nullptr;
    QString missing;
    if (TDataSet* ds = DataSet()) {
      key = keyField_.isEmpty() ? nullptr : ds->FindField(keyField_);
      list = listField_.isEmpty() ? nullptr : ds->FindField(listField_);
      if (!keyField_.isEmpty() && key == nullptr) missing = keyField_;
      if (!listField_.isEmpty() && list == nullptr) missing = listField_;
    }
    beginResetModel();
    key_ = missing.isEmpty() ? key : nullptr;
    list_ = missing.isEmpty() ? list : nullptr;
    const TDataSet* ds = DataSet();
    // The row count is fixed here; data and KeyAt refuse rows past it until the next reload.
    rows_ = (ds != nullptr && key_ != nullptr && list_ != nullptr) ? ds->RecordCount() : 0;
    indexed_ = false;
    endResetModel();
    // This comes after endResetModel so the model is already empty and consistent when the data
    // set is asked for the missing name.
    if (!missing.isEmpty()) DataSet()->FieldByName(missing);
  }

  Link link_;
  QString keyField_;
  QString listField_;
  TField* key_ = nullptr;
  TField* list_ = nullptr;
  int rows_ = 0;
  mutable bool indexed_ = false;
  mutable QHash<QString, int> byKey_;
};

}  // namespace ui

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner, QWidget* parent)
    : QComboBox(parent != nullptr ? parent : dynamic_cast<QWidget*>(owner)),
      TComponent(owner),
      list_(new ui::LookupListModel(this)) {
  // Typing is allowed, but NoInsert keeps typed text from ever adding rows. The inline completer
  // fills in the first name that matches regardless of letter case.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setModel(list_);
  auto* completer = new QCompleter(list_, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::InlineCompletion);
  setCompleter(completer);
  lineEdit()->setObjectName(QStringLiteral("LookupEdit"));

  // The link drives display: a data or open-state change shows the field, and a post or move
  // writes what was typed.
  link_.OnDataChange = [this] { ShowField(); };
  link_.OnActiveChange = [this] { ShowField(); };
  link_.OnUpdateData = [this] { ChooseTyped(); };
  connect(list_, &QAbstractItemModel::modelReset, this, [this] { link_.Reset(); });
  // The showing_ guard keeps a selection made by ShowField itself from being written back as a
  // user choice.
  connect(this, &QComboBox::activated, this, [this](int row) {
    if (!showing_) ui::RunHandler([this, row] { Choose(row); });
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { UserTyped(); });
  ShowField();
}

TDBLookupComboBox::~TDBLookupComboBox() {
  // The callbacks are cleared before detaching so leaving the source cannot run ShowField or
  // ChooseTyped on a box being destroyed.
  link_.OnDataChange = nullptr;
  link_.OnActiveChange = nullptr;
  link_.OnUpdateData = nullptr;
  link_.SetDataSource(nullptr);
  list_->SetSource(nullptr);
}

void TDBLookupComboBox::NameChanged() {
  setObjectName(Name());
  setAccessibleDescription(Name());
}

void TDBLookupComboBox::SetDataSource(TDataSource* source) {
  link_.SetDataSource(source);
  ShowField();
}

void TDBLookupComboBox::SetDataField(const QString& fieldName) {
  link_.SetFieldName(fieldName);
}

TDataSource* TDBLookupComboBox::ListSource() const {
  return list_->Source();
}

void TDBLookupComboBox::SetListSource(TDataSource* source) {
  list_->SetSource(source);
}

const QString& TDBLookupComboBox::KeyField() const {
  return list_->KeyField();
}

void TDBLookupComboBox::SetKeyField(const QString& fieldName) {
  list_->SetFields(fieldName, list_->ListField());
}

const QString& TDBLookupComboBox::ListField() const {
  return list_->ListField();
}

void TDBLookupComboBox::SetListField(const QString& fieldName) {
  list_->SetFields(list_->KeyField(), fieldName);
}

void TDBLookupComboBox::SetReadOnly(bool readOnly) {
  link_.SetReadOnly(readOnly);
  ShowField();
}

QVariant TDBLookupComboBox::KeyValue() const {
  return list_->KeyAt(currentIndex());
}

// The answer is true only when the field ends up holding the key; a key not in the list, a refused
// edit state or an unchanged value all leave the field as it was.
bool TDBLookupComboBox::SelectKey(const QVariant& key) {
  const int row = list_->RowOfKey(key);
  if (row < 0) return false;
  Choose(row);
  const TField* field = link_.Field();
  return field != nullptr && ui::KeysEqual(field->AsVariant(), key);
}

void TDBLookupComboBox::ShowField() {
  showing_ = true;
  const TField* field = link_.Field();
  const QVariant key = field != nullptr ? field->AsVariant() : QVariant();
  // A null field or a key missing from the list gives row -1, which empties both the selection and
  // the text.
  const int row = list_->RowOfKey(key);
  setCurrentIndex(row);
  if (row < 0) setEditText(QString());
  lineEdit()->setReadOnly(!link_.CanModify());
  // The field's label is taken only while the box has no accessible name of its own.
  if (field != nullptr && accessibleName().isEmpty()) setAccessibleName(field->DisplayLabel());
  NameTextBox();
  showing_ = false;
}

void TDBLookupComboBox::NameTextBox() {
  // The typing box inside takes the focus: it must announce the box's label, not only
  // the value it holds.
  if (lineEdit() != nullptr && lineEdit()->accessibleName() != accessibleName())
    lineEdit()->setAccessibleName(accessibleName());
}

void TDBLookupComboBox::showEvent(QShowEvent* event) {
  NameTextBox();
  QComboBox::showEvent(event);
}

// Every outcome ends in Reset, so the box shows the stored key even after a refusal. A refusal
// from SetValue is passed on to the caller after the display is restored.
void TDBLookupComboBox::Choose(int row) {
  TField* field = link_.Field();
  const QVariant key = list_->KeyAt(row);
  if (field == nullptr || !key.isValid() || ui::KeysEqual(field->AsVariant(), key) || !link_.Edit()) {
    link_.Reset();
    return;
  }
  try {
    field->SetValue(key);
  } catch (...) {
    link_.Reset();
    throw;
  }
  link_.Reset();
}

// Typed text must match a name exactly, ignoring letter case; partial or unknown text is dropped
// and the stored value shown again. Empty text clears the field only with clearOnDelete_.
void TDBLookupComboBox::ChooseTyped() {
  const QString typed = lineEdit()->text().trimmed();
  if (typed.isEmpty()) return clearOnDelete_ ? ClearField() : link_.Reset();
  const int row = findText(typed, Qt::MatchFixedString);
  if (row < 0) return link_.Reset();
  Choose(row);
}

void TDBLookupComboBox::ClearField() {
  TField* field = link_.Field();
  if (field != nullptr && !field->IsNull() && link_.Edit()) field->Clear();
  link_.Reset();
}

// Entering edit state can show the row again and overwrite the text, so the typed text is put
// back. If the data set will not edit, the field is shown instead.
void TDBLookupComboBox::UserTyped() {
  if (showing_) return;
  if (!link_.Editing()) {
    const QString typed = lineEdit()->text();
    bool editing = false;
    ui::RunHandler([&] { editing = link_.Edit(); });
    if (!editing) return link_.Reset();
    if (lineEdit()->text() != typed) lineEdit()->setText(typed);
  }
  link_.SetModified();
}

// These are the keys that change the text: deletion, paste, cut, or any printable character typed
// without Ctrl.
bool TDBLookupComboBox::IsEditKey(const QKeyEvent* event) const {
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return true;
  if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) return true;
  const QString text = event->text();
  return !text.isEmpty() && text.at(0).isPrint() && (event->modifiers() & Qt::ControlModifier) == 0;
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && clearOnDelete_) {
    ui::RunHandler([this] { ClearField(); });
    event->accept();
    return;
  }
  if (key == Qt::Key_Escape) {
    // Typed text is undone first; with nothing typed Esc belongs to the window.
    if (!link_.Modified()) {
      event->ignore();
      return;
    }
    link_.Reset();
    event->accept();
    return;
  }
  // After the typed name is written, Enter is passed on so the window still receives it.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (link_.Modified()) ui::RunHandler([this] { ChooseTyped(); });
    event->ignore();
    return;
  }
  if (IsEditKey(event) && !link_.Editing()) {
    // Entering edit state shows the row again; the text and selection typed into stay.
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = static_cast<int>(edit->selectedText().size());
    const int cursor = edit->cursorPosition();
    bool editing = false;
    ui::RunHandler([&] { editing = link_.Edit(); });
    // A data set that will not edit swallows the keystroke, so the text stays unchanged.
    if (!editing) {
      event->accept();
      return;
    }
    if (edit->text() != text) edit->setText(text);
    if (selectionStart >= 0)
      edit->setSelection(selectionStart, selectionLength);
    else
      edit->setCursorPosition(cursor);
  }
  QComboBox::keyPressEvent(event);
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  const Qt::FocusReason reason = event->reason();
  // A window switch or the box's own list opening is not leaving the box. reporting_ keeps a
  // second focus loss from starting another write while a refusal is being handled.
  if (reporting_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  if (!link_.Modified()) return;
  reporting_ = true;
  ui::RunHandler([this] { ChooseTyped(); });
  reporting_ = false;
}

// The wheel is ignored so the event goes on to the window's scrolling.
void TDBLookupComboBox::wheelEvent(QWheelEvent* event) {
  // Scrolling the window over the box must not change the order's client.
  event->ignore();
}

void TDBLookupComboBox::showPopup() {
  // A box that cannot modify its field does not open its list.
  if (link_.CanModify()) QComboBox::showPopup();
}
