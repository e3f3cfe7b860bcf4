/*
 * Line edits bound to one dataset field through a data link. The link's callbacks redraw the box
 * when the row changes and rebind it when the field changes. They also toggle read-only with the
 * edit state and convert the box's text back into the field when pending data is written. Typing
 * puts the dataset into edit state and marks the link modified. Leaving the box writes the pending
 * text; when the field refuses it, the error is reported and the focus returns. Subclasses change
 * only DisplayValue, EditValue and WriteValue, adding a calendar popup for dates and a display
 * pattern for currency.
 */
#include "platform/ui/DBEdits.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ControlPictures.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/Localizer.h"

namespace {

// Qt takes the password character from the style; this one answers the box's own.
class PasswordCharStyle : public QProxyStyle {
 public:
  explicit PasswordCharStyle(QChar passwordChar) : passwordChar_(passwordChar) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Answers only the password-character hint; every other hint goes to the base style.
    if (hint == QStyle::SH_LineEdit_PasswordCharacter) return passwordChar_.unicode();
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

 private:
  QChar passwordChar_;
};

QString ShortDate(TDateTime value) {
  // Uses the process-wide short date format, read on each call.
  return rtl::FormatDateTime(rtl::FormatSettings().ShortDateFormat, value);
}

}  // namespace

// --- TCustomDBEdit ---------------------------------------------------------------------

TCustomDBEdit::TCustomDBEdit(TComponent* owner, QWidget* parent)
    : QLineEdit(parent != nullptr ? parent : dynamic_cast<QWidget*>(owner)), TComponent(owner) {
  // Each link event maps to one refresh: row data redraws the text, a new field or source rebinds
  // length and name, and an edit-state change only toggles read-only.
  link_.OnDataChange = [this] { ShowField(); };
  link_.OnActiveChange = [this] { FieldBound(); };
  link_.OnEditingChange = [this] { UpdateEditable(); };
  link_.OnUpdateData = [this] {
    TField* field = link_.Field();
    if (field == nullptr) return;
    // A pending text outlives an edit state cancelled elsewhere only to be dropped.
    if (!link_.Editing() && !link_.Edit()) return;
    WriteValue(*field, text());
  };
  connect(this, &QLineEdit::textEdited, this, [this] { UserEdited(); });
  UpdateEditable();
}

TCustomDBEdit::~TCustomDBEdit() {
  // The callbacks are cleared before the source is detached, so detaching cannot call back into a
  // box that is being destroyed.
  link_.OnDataChange = nullptr;
  link_.OnActiveChange = nullptr;
  link_.OnEditingChange = nullptr;
  link_.OnUpdateData = nullptr;
  link_.SetDataSource(nullptr);
}

void TCustomDBEdit::NameChanged() {
  setObjectName(Name());
  setAccessibleDescription(Name());
}

void TCustomDBEdit::SetDataSource(TDataSource* source) {
  link_.SetDataSource(source);
  FieldBound();
  ShowField();
}

void TCustomDBEdit::SetDataField(const QString& fieldName) {
  link_.SetFieldName(fieldName);
  FieldBound();
  ShowField();
}

void TCustomDBEdit::SetReadOnly(bool readOnly) {
  link_.SetReadOnly(readOnly);
  UpdateEditable();
}

QColor TCustomDBEdit::Color() const {
  return palette().color(QPalette::Base);
}

void TCustomDBEdit::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Base, color);
  setPalette(p);
}

void TCustomDBEdit::SetPasswordChar(QChar passwordChar) {
  passwordChar_ = passwordChar;
  if (passwordChar.isNull()) {
    setEchoMode(QLineEdit::Normal);
    setStyle(nullptr);
    return;
  }
  auto* passwordStyle = new PasswordCharStyle(passwordChar);
  // Parented to the box so the style is deleted with it.
  passwordStyle->setParent(this);
  setStyle(passwordStyle);
  setEchoMode(QLineEdit::Password);
}

void TCustomDBEdit::SetMaxLength(int maxLength) {
  // Zero means no limit of its own, and FieldBound then decides the length.
  maxLength_ = maxLength < 0 ? 0 : maxLength;
  FieldBound();
}

void TCustomDBEdit::WriteField() {
  link_.WritePending();
  ShowField();
}

QString TCustomDBEdit::DisplayValue(const TField& field) const {
  return field.DisplayText();
}

QString TCustomDBEdit::EditValue(const TField& field) const {
  return field.Text();
}

void TCustomDBEdit::WriteValue(TField& field, const QString& text) {
  try {
    field.SetText(text);
  } catch (const EConvertError&) {
    // The operator reads the refusal in the window's language, naming the box's field.
    throw EConvertError(
        QStringLiteral("'%1' não é um valor válido para %2").arg(rtl::Trim(text), field.DisplayLabel()));
  }
}

void TCustomDBEdit::FieldBound() {
  const TField* field = link_.Field();
  int length = maxLength_;
  // Example: with no own limit and a wide-string field of size 40, the box takes 40 characters.
  // Any other field type, or no field, gives 32767.
  if (length == 0 && field != nullptr && field->DataType() == ftWideString) length = field->Size();
  setMaxLength(length > 0 ? length : 32767);
  // Until the window names the box after its label, the field's label names it.
  if (field != nullptr && (accessibleName().isEmpty() || accessibleName() == autoAccessibleName_)) {
    // The label is remembered so a later rebind can tell its own name apart from one the window
    // set.
    autoAccessibleName_ = field->DisplayLabel();
    setAccessibleName(autoAccessibleName_);
  }
  UpdateEditable();
}

void TCustomDBEdit::UpdateEditable() {
  QLineEdit::setReadOnly(!link_.CanModify());
}

void TCustomDBEdit::ShowField() {
  const TField* field = link_.Field();
  QString shown;
  // A focused box shows the editable text and an unfocused one the display text, so ShowField on
  // focus in and out switches between the two forms.
  if (field != nullptr) shown = hasFocus() ? EditValue(*field) : DisplayValue(*field);
  // Setting the text only when it differs keeps a focused box's cursor and selection untouched by
  // a redundant refresh.
  if (text() != shown) {
    setText(shown);
    // A box without the focus shows the start of a long text, not its end.
    if (!hasFocus()) setCursorPosition(0);
  }
  setModified(false);
  UpdateEditable();
}

void TCustomDBEdit::UserEdited() {
  if (!link_.Editing()) {
    const QString typed = text();
    const int cursor = cursorPosition();
    bool editing = false;
    // reporting_ stays set while Edit runs, so a focus change it causes does not trigger a write.
    reporting_ = true;
    ui::RunHandler([&] { editing = link_.Edit(); });
    reporting_ = false;
    if (!editing) {
      // The dataset refused edit state, so the row's text replaces the keystroke.
      ShowField();
      return;
    }
    // Entering edit state shows the row again; the keystroke is kept.
    if (text() != typed) {
      setText(typed);
      setCursorPosition(cursor);
    }
  }
  // Marked on every edit so Escape and focus out know a text is pending.
  link_.SetModified();
}

void TCustomDBEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // With nothing pending the key is ignored, so it propagates to the parent widget.
    if (!link_.Modified()) {
      event->ignore();
      return;
    }
    // With a pending text, the first Escape undoes it through the link and selects the text; a
    // second Escape then reaches the parent.
    link_.Reset();
    selectAll();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TCustomDBEdit::focusInEvent(QFocusEvent* event) {
  // A pending text is not overwritten; otherwise the field is shown in its edit form now that the
  // box has the focus.
  if (!link_.Modified()) ShowField();
  QLineEdit::focusInEvent(event);
}

void TCustomDBEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Another window (the error box itself, a menu) taking the focus is no leaving.
  const Qt::FocusReason reason = event->reason();
  if (reporting_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  bool written = false;
  reporting_ = true;
  // reporting_ stays set through the write and its error report, so a nested focus-out during them
  // returns at once.
  try {
    link_.WritePending();
    written = true;
  } catch (...) {
    ui::ReportCurrentException();
  }
  reporting_ = false;
  if (written) {
    ShowField();
    return;
  }
  // The refused text stays for correction, with the focus back in the box.
  selectAll();
  QPointer<TCustomDBEdit> self(this);
  // The refocus waits until the current focus change has finished. The QPointer skips it if the
  // box was deleted in the meantime.
  QTimer::singleShot(0, this, [self] {
    if (self) self->setFocus(Qt::OtherFocusReason);
  });
}

// --- TcxDBTextEdit -----------------------------------------------------------------------

TcxDBTextEdit::TcxDBTextEdit(TComponent* owner, QWidget* parent) : TCustomDBEdit(owner, parent) {
  // A little more room around the text than the classic box.
  setTextMargins(2, 0, 2, 0);
}

// --- TcxDBDateEdit -----------------------------------------------------------------------

TcxDBDateEdit::TcxDBDateEdit(TComponent* owner, QWidget* parent) : TCustomDBEdit(owner, parent) {
  // The trailing picture button opens the calendar popup.
  QAction* button = addAction(ui::ControlPicture(QStringLiteral("date-popup")), QLineEdit::TrailingPosition);
  button->setObjectName(QStringLiteral("DateEditButton"));
  connect(button, &QAction::triggered, this, ui::Guarded([this] { DropDown(); }));
}

QString TcxDBDateEdit::DisplayValue(const TField& field) const {
  return field.IsNull() ? QString() : ShortDate(field.AsDateTime());
}

QString TcxDBDateEdit::EditValue(const TField& field) const {
  // The edit form equals the display form, so focusing the box does not change its text.
  return DisplayValue(field);
}

void TcxDBDateEdit::WriteValue(TField& field, const QString& text) {
  const QString trimmed = rtl::Trim(text);
  // Blank text clears the field instead of failing to parse.
  if (trimmed.isEmpty()) return field.Clear();
  TDateTime date = 0;
  if (!rtl::TryStrToDate(trimmed, date))
    throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(trimmed));
  // Only the date changes: the stored time of day stays.
  TDateTime timeOfDay = 0;
  // A null field has no time of day to keep, so the time part stays zero.
  if (!field.IsNull()) {
    int hour = 0, minute = 0, second = 0, msec = 0;
    rtl::DecodeTime(field.AsDateTime(), hour, minute, second, msec);
    timeOfDay = rtl::EncodeTime(hour, minute, second, msec);
  }
  field.SetAsDateTime(rtl::ComposeDateTime(date, timeOfDay));
}

void TcxDBDateEdit::PickDate(const QDate& date) {
  // Nothing changes when the dataset cannot enter edit state.
  if (!Link().Edit()) return;
  // An invalid date, as the Clear button sends, leaves the box empty, and WriteValue turns that
  // into a cleared field.
  setText(date.isValid() ? ShortDate(rtl::EncodeDate(date.year(), date.month(), date.day())) : QString());
  Link().SetModified();
  // WriteField sends the text through the link's pending write. A picked date therefore takes the
  // same WriteValue path as a typed one, and the time of day is kept.
  WriteField();
}

void TcxDBDateEdit::DropDown() {
  // Opens nothing when the link cannot modify the field.
  if (!Link().CanModify()) return;
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setObjectName(QStringLiteral("DateEditPopup"));
  // The popup frees itself, its calendar and its buttons when closed.
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameShape(QFrame::Box);
  auto* calendar = new QCalendarWidget(popup);
  calendar->setObjectName(QStringLiteral("DateEditCalendar"));
  calendar->setGridVisible(true);
  if (const TField* field = Field(); field != nullptr && !field->IsNull())
    calendar->setSelectedDate(rtl::ToQDateTime(field->AsDateTime()).date());
  auto* today = new QPushButton(Localizer::Text(loc::DateEditToday, QStringLiteral("Today")), popup);
  today->setObjectName(QStringLiteral("DateEditToday"));
  auto* clear = new QPushButton(Localizer::Text(loc::DateEditClear, QStringLiteral("Clear")), popup);
  clear->setObjectName(QStringLiteral("DateEditClear"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(today);
  buttons->addWidget(clear);
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(calendar);
  layout->addLayout(buttons);
  // The popup is closed before PickDate, so it closes even when the write inside PickDate raises.
  const auto pick = [this, popup](const QDate& date) {
    popup->close();
    PickDate(date);
  };
  connect(calendar, &QCalendarWidget::clicked, this, ui::Guarded([pick](QDate date) { pick(date); }));
  connect(today, &QPushButton::clicked, this, ui::Guarded([pick] { pick(rtl::CurrentDateTime().date()); }));
  connect(clear, &QPushButton::clicked, this, ui::Guarded([pick] { pick(QDate()); }));
  popup->move(mapToGlobal(rect().bottomLeft()));
  popup->show();
}

// --- TcxDBCurrencyEdit -------------------------------------------------------------------

TcxDBCurrencyEdit::TcxDBCurrencyEdit(TComponent* owner, QWidget* parent) : TCustomDBEdit(owner, parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TcxDBCurrencyEdit::SetDisplayFormat(const QString& format) {
  displayFormat_ = format;
  // Redraws at once so the new pattern shows without waiting for a row change.
  ShowField();
}

QString TcxDBCurrencyEdit::DisplayValue(const TField& field) const {
  return field.IsNull() ? QString() : rtl::FormatCurr(displayFormat_, field.AsCurrency());
}

QString TcxDBCurrencyEdit::EditValue(const TField& field) const {
  // Editing shows plain CurrToStr text, without the display pattern's grouping or literals, and
  // WriteValue parses that text back.
  return field.IsNull() ? QString() : rtl::CurrToStr(field.AsCurrency());
}

void TcxDBCurrencyEdit::WriteValue(TField& field, const QString& text) {
  const QString trimmed = rtl::Trim(text);
  if (trimmed.isEmpty()) return field.Clear();
  Currency value;
  // TryTypedToCurr also accepts the locale's thousands separator in groups of three, so a value
  // typed with grouping still parses; a misplaced separator is refused.
  if (!rtl::TryTypedToCurr(trimmed, value))
    throw EConvertError(QStringLiteral("'%1' não é um valor válido").arg(trimmed));
  field.SetAsCurrency(value);
}

void TcxDBCurrencyEdit::keyPressEvent(QKeyEvent* event) {
  // The keypad's decimal key types the locale's separator, whatever it prints.
  const QString typed = event->text();
  // Only keypad keys are rewritten, so the main keyboard's period and comma still type themselves.
  if ((event->modifiers() & Qt::KeypadModifier) != 0 &&
      (typed == QLatin1String(".") || typed == QLatin1String(","))) {
    // A copy of the event, carrying the locale's decimal separator as its text, goes through the
    // normal path. Its accepted state is then copied back to the original event.
    QKeyEvent separator(event->type(), event->key(), event->modifiers(),
                        QString(rtl::FormatSettings().DecimalSeparator));
    TCustomDBEdit::keyPressEvent(&separator);
    event->setAccepted(separator.isAccepted());
    return;
  }
  TCustomDBEdit::keyPressEvent(event);
}
