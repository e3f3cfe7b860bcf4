/*
 * Gives a data set's column a typed face: each reader fetches the current row's cell from the
 * owning data set by column index and turns it into the kind asked for. Each writer checks that
 * the record is being edited, converts the value into the field's stored form and hands it back to
 * the data set. Writers store booleans as -1 and 0, BCD amounts as Currency raw integers, and
 * dates and floats as doubles. Text goes through the display or edit format or the display values.
 * Aggregate fields have no column: they compute SUM, COUNT, AVG, MIN or MAX over every row, cached
 * until the data set's version changes.
 */
#include "platform/db/Field.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int64_t kScale = Currency::Scale;

// Splits display values such as "Sim;Não" into the true text before the first semicolon and the
// false text after it. An empty setting means "True;False". A setting without a semicolon, such as
// "Ativo", shows true as "Ativo" and false as empty text.
QString BooleanText(const QString& displayValues, bool value) {
  const QString values = displayValues.isEmpty() ? QStringLiteral("True;False") : displayValues;
  const qsizetype semi = values.indexOf(QLatin1Char(';'));
  if (semi < 0) return value ? values : QString();
  return value ? values.left(semi) : values.mid(semi + 1);
}

// Tries the field's own display values first, then the fixed words, all ignoring case and
// surrounding blanks. It returns false and leaves value untouched when nothing matches, as for
// empty text.
bool ParseBoolean(const QString& displayValues, const QString& text, bool& value) {
  const QString t = text.trimmed();
  if (!displayValues.isEmpty()) {
    for (bool candidate : {true, false}) {
      const QString shown = BooleanText(displayValues, candidate);
      if (!shown.isEmpty() && t.compare(shown, Qt::CaseInsensitive) == 0) {
        value = candidate;
        return true;
      }
    }
  }
  // Both 1 and -1 count as true, matching the -1 that the writers below store for true.
  static const char* const kTrue[] = {"true", "t", "yes", "y", "sim", "s", "1", "-1"};
  static const char* const kFalse[] = {"false", "f", "no", "n", "não", "nao", "0"};
  // The assignment is the returned value: true here, and !(false) in the next loop, so both report
  // a match.
  for (const char* word : kTrue)
    if (t.compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0) return value = true;
  for (const char* word : kFalse)
    if (t.compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0) return !(value = false);
  return false;
}

// NaN, infinities and magnitudes from 9.2e18 up are refused before the cast, since a double
// outside int64's range of about 9.22e18 cannot be converted.
int64_t RoundToInt64(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
    throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido.").arg(value, 0, 'g', 15));
  return static_cast<int64_t>(std::nearbyint(value));  // halves to even, as the classic Round
}

}  // namespace

// BCD fields start with a size of 4 and a precision of 19; other kinds keep the member defaults.
TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), type_(type) {
  if (type == ftBCD) {
    size_ = 4;
    precision_ = 19;
  }
}

// Takes itself out of its data set's list so that the set keeps no pointer to a destroyed field.
TField::~TField() {
  if (dataSet_ != nullptr) dataSet_->RemoveField(this);
}

QString TField::ClassName() const {
  return QStringLiteral("TField");
}

// Setting the same data set again does nothing. Moving is refused while either the old or the new
// set is open, the same rule SetFieldName keeps.
void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if ((dataSet_ != nullptr && dataSet_->Active()) || (dataSet != nullptr && dataSet->Active()))
    throw EDatabaseError(
        QStringLiteral("Não é possível mudar os campos de um conjunto de dados aberto (campo '%1').")
            .arg(fieldName_));
  if (dataSet_ != nullptr) dataSet_->RemoveField(this);
  // Cleared before AddField so that, if AddField raises, the field is left detached rather than
  // pointing at the set it just left.
  dataSet_ = nullptr;
  if (dataSet != nullptr) dataSet->AddField(this);
}

void TField::SetFieldName(const QString& name) {
  if (dataSet_ != nullptr && dataSet_->Active())
    throw EDatabaseError(QStringLiteral("Não é possível renomear um campo de um conjunto de dados aberto."));
  fieldName_ = name;
}

// The position in the data set's field list, found by a linear scan; -1 when detached or not
// listed.
int TField::Index() const {
  if (dataSet_ == nullptr) return -1;
  for (int i = 0; i < dataSet_->FieldCount(); ++i)
    if (dataSet_->Fields(i) == this) return i;
  return -1;
}

// Called by the setters that change how the field is shown. SetEditFormat does not call it,
// because the edit format affects only Text and AsString, not DisplayText.
void TField::NotifyLayout() {
  if (dataSet_ != nullptr) dataSet_->FieldLayoutChanged();
}

void TField::SetDisplayLabel(const QString& label) {
  displayLabel_ = label;
  NotifyLayout();
}

// An explicit width wins. Otherwise a string uses its size when that is 1 to 255 (size 40 gives
// 40, size 0 or 1000 gives 20); dates give 18, booleans 5 and everything else 10.
int TField::DisplayWidth() const {
  if (displayWidth_ > 0) return displayWidth_;
  switch (ValueType()) {
    case ftWideString:
      return size_ > 0 && size_ <= 255 ? size_ : 20;
    case ftDateTime:
      return 18;
    case ftBoolean:
      return 5;
    default:
      return 10;
  }
}

void TField::SetDisplayWidth(int width) {
  displayWidth_ = width;
  NotifyLayout();
}

void TField::SetDisplayFormat(const QString& format) {
  displayFormat_ = format;
  NotifyLayout();
}

void TField::SetEditFormat(const QString& format) {
  editFormat_ = format;
}

void TField::SetDisplayValues(const QString& values) {
  displayValues_ = values;
  NotifyLayout();
}

void TField::SetVisible(bool visible) {
  visible_ = visible;
  NotifyLayout();
}

// A negative alignment_ means none was set, so numeric kinds align right and the rest left.
TAlignment TField::Alignment() const {
  if (alignment_ >= 0) return static_cast<TAlignment>(alignment_);
  return db::IsNumericType(ValueType()) ? taRightJustify : taLeftJustify;
}

void TField::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  NotifyLayout();
}

// Aggregates report the kind of their result; the static_cast assumes that an ftAggregate field is
// a TAggregateField, whose constructor gives it that type.
TFieldType TField::ValueType() const {
  if (type_ == ftAggregate) return static_cast<const TAggregateField*>(this)->ResultType();
  return type_;
}

// --- Reading --------------------------------------------------------------------------

db::Value TField::CurrentValue() const {
  // No value when the field is detached or has no column in the data set's rows (column_ below
  // zero).
  if (dataSet_ == nullptr || column_ < 0) return db::Value::Null();
  return dataSet_->CurrentCell(column_);
}

bool TField::IsNull() const {
  return CurrentValue().isNull;
}

// Always raises, so the switch cases below that call it never run on into the next case.
void TField::AccessError(const char* typeName) const {
  throw EDatabaseError(
      QStringLiteral("Não é possível ler o campo '%1' como %2.").arg(DisplayName(), QLatin1String(typeName)));
}

// Null reads as 0. BCD divides the raw amount by the scale and rounds half to even. Floats and
// dates round their double, so 1.75 gives 2. Text is parsed. Integers and booleans return the
// stored integer, so true reads as -1.
int64_t TField::AsLargeInt() const {
  const db::Value v = CurrentValue();
  if (v.isNull) return 0;
  switch (ValueType()) {
    case ftBCD:
      return RoundToInt64(static_cast<double>(v.i) / kScale);
    case ftFloat:
    case ftDateTime:
      return RoundToInt64(v.f);
    case ftWideString:
      return rtl::StrToInt(v.s);
    default:
      return v.i;
  }
}

// Narrows AsLargeInt to 32 bits, refusing rather than truncating: a cell holding 3000000000 raises
// EConvertError.
int32_t TField::AsInteger() const {
  const int64_t value = AsLargeInt();
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido.").arg(value));
  return static_cast<int32_t>(value);
}

// BCD converts through Currency, text through StrToFloat, and the integer kinds widen; null gives
// 0.
double TField::AsFloat() const {
  const db::Value v = CurrentValue();
  if (v.isNull) return 0;
  switch (ValueType()) {
    case ftBCD:
      return Currency::FromRaw(v.i).ToDouble();
    case ftFloat:
    case ftDateTime:
      return v.f;
    case ftWideString:
      return rtl::StrToFloat(v.s);
    default:
      return static_cast<double>(v.i);
  }
}

Currency TField::AsCurrency() const {
  const db::Value v = CurrentValue();
  if (v.isNull) return Currency();
  switch (ValueType()) {
    case ftBCD:
      return Currency::FromRaw(v.i);
    case ftFloat:
    case ftDateTime:
      return Currency::FromDouble(v.f);
    case ftWideString:
      return rtl::StrToCurr(v.s);
    default:
      return Currency::FromInt(v.i);
  }
}

// Numbers are true when nonzero. Text is parsed by ParseBoolean, so "Sim" or "-1" read as true and
// "abc" raises.
bool TField::AsBoolean() const {
  const db::Value v = CurrentValue();
  if (v.isNull) return false;
  switch (ValueType()) {
    case ftFloat:
    case ftDateTime:
      return v.f != 0;
    case ftWideString: {
      bool value = false;
      if (!ParseBoolean(displayValues_, v.s, value))
        throw EConvertError(QStringLiteral("'%1' não é um valor lógico válido.").arg(v.s));
      return value;
    }
    default:
      return v.i != 0;
  }
}

// Booleans are refused. BCD gives its amount and integers their value as a date-time number. Text
// must parse as a date and time.
TDateTime TField::AsDateTime() const {
  const db::Value v = CurrentValue();
  if (v.isNull) return 0;
  switch (ValueType()) {
    case ftFloat:
    case ftDateTime:
      return v.f;
    case ftWideString: {
      TDateTime value = 0;
      if (!rtl::TryStrToDateTime(v.s, value))
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida.").arg(v.s));
      return value;
    }
    case ftBoolean:
      AccessError("DateTime");
    case ftBCD:
      return Currency::FromRaw(v.i).ToDouble();
    default:
      return static_cast<double>(v.i);
  }
}

// Display text uses DisplayFormat; edit text uses EditFormat only and never falls back to
// DisplayFormat, so without an EditFormat it is unformatted. Formatted integers go through
// FormatFloat, booleans show their display values, and strings come back as stored.
QString TField::TextOf(const db::Value& v, bool display) const {
  if (v.isNull) return QString();
  const QString& format = display ? displayFormat_ : (editFormat_.isEmpty() ? QString() : editFormat_);
  switch (ValueType()) {
    case ftAutoInc:
    case ftInteger:
      return format.isEmpty() ? QString::number(v.i) : rtl::FormatFloat(format, static_cast<double>(v.i));
    case ftBCD:
      return format.isEmpty() ? rtl::CurrToStr(Currency::FromRaw(v.i))
                              : rtl::FormatCurr(format, Currency::FromRaw(v.i));
    case ftFloat:
      return format.isEmpty() ? rtl::FloatToStr(v.f) : rtl::FormatFloat(format, v.f);
    case ftDateTime:
      return format.isEmpty() ? rtl::DateTimeToStr(v.f) : rtl::FormatDateTime(format, v.f);
    case ftBoolean:
      return BooleanText(displayValues_, v.i != 0);
    default:
      return v.s;
  }
}

// The edit form of the value, the same as Text.
QString TField::AsString() const {
  const db::Value v = CurrentValue();
  if (v.isNull) return QString();
  return TextOf(v, false);
}

QString TField::DisplayTextOf(const db::Value& value) const {
  return TextOf(value, true);
}
QString TField::DisplayText() const {
  return TextOf(CurrentValue(), true);
}
QString TField::Text() const {
  return TextOf(CurrentValue(), false);
}

// Integers that fit an int become int variants and larger ones qlonglong (5 stays int, 5000000000
// becomes qlonglong). BCD becomes a double and a date a QDateTime.
QVariant TField::VariantOf(const db::Value& v) const {
  if (v.isNull) return QVariant();
  switch (ValueType()) {
    case ftAutoInc:
    case ftInteger:
      if (v.i >= std::numeric_limits<int>::min() && v.i <= std::numeric_limits<int>::max())
        return QVariant(static_cast<int>(v.i));
      return QVariant(static_cast<qlonglong>(v.i));
    case ftBoolean:
      return QVariant(v.i != 0);
    case ftBCD:
      return QVariant(Currency::FromRaw(v.i).ToDouble());
    case ftFloat:
      return QVariant(v.f);
    case ftDateTime:
      return QVariant(rtl::ToQDateTime(v.f));
    default:
      return QVariant(v.s);
  }
}

QVariant TField::AsVariant() const {
  return VariantOf(CurrentValue());
}

// The row's old value as the data set keeps it (OldCell), in the same variant form as AsVariant.
QVariant TField::OldValue() const {
  if (dataSet_ == nullptr || column_ < 0) return QVariant();
  return VariantOf(dataSet_->OldCell(column_));
}

// --- Writing --------------------------------------------------------------------------

bool TField::CanModify() const {
  // Read-only, auto-numbered, aggregate and detached fields are never modifiable, nor is any field
  // of a data set that refuses changes.
  if (readOnly_ || type_ == ftAutoInc || type_ == ftAggregate || dataSet_ == nullptr) return false;
  if (!dataSet_->CanModify()) return false;
  // A field without a column passes here, and CheckSettable refuses it separately. Otherwise the
  // column itself must be marked updatable.
  return column_ < 0 || dataSet_->Columns()[static_cast<size_t>(column_)].updatable;
}

// Checks in order that the field is attached, the record is in dsEdit or dsInsert, and the field
// is modifiable with a column. Each writer calls it before converting, so a wrong state is
// reported ahead of a bad value.
void TField::CheckSettable() const {
  if (dataSet_ == nullptr)
    throw EDatabaseError(
        QStringLiteral("O campo '%1' não pertence a um conjunto de dados.").arg(DisplayName()));
  const TDataSetState state = dataSet_->State();
  if (state != dsEdit && state != dsInsert)
    throw EDatabaseError(QStringLiteral("O registro não está em edição nem em inclusão."));
  if (!CanModify() || column_ < 0)
    throw EDatabaseError(QStringLiteral("O campo '%1' não pode ser alterado.").arg(DisplayName()));
}

// Text longer than the field's size is refused, counted in UTF-16 units: with size 10, a
// 12-character text raises. Null and size 0 skip the check. OnChange runs only after the data set
// has taken the value.
void TField::Store(const db::Value& value) {
  if (type_ == ftWideString && !value.isNull && size_ > 0 && value.s.size() > size_)
    throw EDatabaseError(
        QStringLiteral("O campo '%1' aceita no máximo %2 caracteres; o texto informado tem %3.")
            .arg(DisplayName())
            .arg(size_)
            .arg(value.s.size()));
  dataSet_->SetCurrentCell(this, value);
  if (OnChange) OnChange(*this);
}

void TField::SetAsLargeInt(int64_t value) {
  CheckSettable();
  switch (type_) {
    case ftBCD:
      // BCD stores value times the scale; the bound is checked first so that the multiplication
      // cannot leave the 64-bit range.
      if (value > std::numeric_limits<int64_t>::max() / kScale ||
          value < std::numeric_limits<int64_t>::min() / kScale)
        throw EConvertError(QStringLiteral("'%1' não é um valor monetário válido.").arg(value));
      return Store(db::Value::Int(value * kScale));
    case ftFloat:
    case ftDateTime:
      return Store(db::Value::Float(static_cast<double>(value)));
    case ftBoolean:
      // Any nonzero value stores true as -1.
      return Store(db::Value::Int(value != 0 ? -1 : 0));
    case ftWideString:
      return Store(db::Value::Text(QString::number(value)));
    default:
      return Store(db::Value::Int(value));
  }
}

// Infinity and NaN are refused before any conversion. Integer kinds round half to even through
// RoundToInt64, so 2.5 stores 2 and 3.5 stores 4.
void TField::SetAsFloat(double value) {
  CheckSettable();
  if (!std::isfinite(value)) throw EConvertError(QStringLiteral("Operação de ponto flutuante inválida."));
  switch (type_) {
    case ftBCD:
      return Store(db::Value::Int(Currency::FromDouble(value).Raw()));
    case ftFloat:
    case ftDateTime:
      return Store(db::Value::Float(value));
    case ftBoolean:
      return Store(db::Value::Int(value != 0 ? -1 : 0));
    case ftWideString:
      return Store(db::Value::Text(rtl::FloatToStr(value)));
    default:
      return Store(db::Value::Int(RoundToInt64(value)));
  }
}

// Booleans take true from any nonzero amount; integer kinds round the amount as SetAsFloat does.
void TField::SetAsCurrency(Currency value) {
  CheckSettable();
  switch (type_) {
    case ftBCD:
      return Store(db::Value::Int(value.Raw()));
    case ftFloat:
    case ftDateTime:
      return Store(db::Value::Float(value.ToDouble()));
    case ftBoolean:
      return Store(db::Value::Int(value.Raw() != 0 ? -1 : 0));
    case ftWideString:
      return Store(db::Value::Text(rtl::CurrToStr(value)));
    default:
      return Store(db::Value::Int(RoundToInt64(value.ToDouble())));
  }
}

// True is -1 in every numeric form: -1.0 for floats and -1 in currency units for BCD (raw minus
// the scale). Date fields refuse booleans through AccessError.
void TField::SetAsBoolean(bool value) {
  CheckSettable();
  switch (type_) {
    case ftWideString:
      return Store(db::Value::Text(BooleanText(displayValues_, value)));
    case ftFloat:
      return Store(db::Value::Float(value ? -1 : 0));
    case ftDateTime:
      AccessError("Boolean");
    case ftBCD:
      return Store(db::Value::Int(value ? -kScale : 0));
    default:
      return Store(db::Value::Int(value ? -1 : 0));
  }
}

// Only date, float and text fields take a date; any other kind raises through AccessError.
void TField::SetAsDateTime(TDateTime value) {
  CheckSettable();
  switch (type_) {
    case ftDateTime:
    case ftFloat:
      return Store(db::Value::Float(value));
    case ftWideString:
      return Store(db::Value::Text(rtl::DateTimeToStr(value)));
    default:
      AccessError("DateTime");
  }
}

// Text fields keep the text as it is, blanks included. For every other kind, blank text means
// Null; otherwise the trimmed text must parse as that kind, or EConvertError reports the text as
// given.
db::Value TField::FromString(const QString& text) const {
  if (type_ == ftWideString) return db::Value::Text(text);
  if (rtl::Trim(text).isEmpty()) return db::Value::Null();
  switch (type_) {
    // Typed text: the locale's grouping is taken ("1.234,56"), anything doubtful refused.
    case ftAutoInc:
    case ftInteger: {
      int32_t value = 0;
      if (!rtl::TryTypedToInt(rtl::Trim(text), value))
        throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido.").arg(text));
      return db::Value::Int(value);
    }
    case ftBCD: {
      Currency value;
      if (!rtl::TryTypedToCurr(rtl::Trim(text), value))
        throw EConvertError(QStringLiteral("'%1' não é um valor monetário válido.").arg(text));
      return db::Value::Int(value.Raw());
    }
    case ftFloat: {
      double value = 0;
      if (!rtl::TryTypedToFloat(rtl::Trim(text), value))
        throw EConvertError(QStringLiteral("'%1' não é um número válido.").arg(text));
      return db::Value::Float(value);
    }
    case ftDateTime: {
      TDateTime value = 0;
      if (!rtl::TryStrToDateTime(rtl::Trim(text), value))
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida.").arg(text));
      return db::Value::Float(value);
    }
    case ftBoolean: {
      bool value = false;
      if (!ParseBoolean(displayValues_, text, value))
        throw EConvertError(QStringLiteral("'%1' não é um valor lógico válido.").arg(text));
      // Parsed booleans are stored in the same -1/0 form as SetAsBoolean.
      return db::Value::Int(value ? -1 : 0);
    }
    default:
      return db::Value::Text(text);
  }
}

void TField::SetAsString(const QString& value) {
  CheckSettable();
  Store(FromString(value));
}

// A null or invalid variant clears the field, so it still needs an editable record. Otherwise the
// variant's own type picks the typed setter. Unsigned 64-bit values above the int64 maximum are
// refused, a QDate is encoded from its year, month and day, and any other type goes in as text.
void TField::SetAsVariant(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return Clear();
  switch (value.typeId()) {
    case QMetaType::Bool:
      return SetAsBoolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
      return SetAsLargeInt(value.toLongLong());
    case QMetaType::ULongLong:
      if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<int64_t>::max()))
        throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido.").arg(value.toString()));
      return SetAsLargeInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return SetAsFloat(value.toDouble());
    case QMetaType::QDateTime:
      return SetAsDateTime(rtl::ToDateTime(value.toDateTime()));
    case QMetaType::QDate: {
      const QDate d = value.toDate();
      return SetAsDateTime(rtl::EncodeDate(d.year(), d.month(), d.day()));
    }
    default:
      return SetAsString(value.toString());
  }
}

// Converts a variant to the field's stored form without CheckSettable and without touching the
// record. The variant is tagged with its nearest kind and ConvertValue maps it to ValueType().
// Other variants go through their text, parsed by FromString unless the field holds text.
db::Value TField::FromVariant(const QVariant& value) const {
  if (!value.isValid() || value.isNull()) return db::Value::Null();
  switch (value.typeId()) {
    case QMetaType::Bool:
      return db::ConvertValue(db::Value::Int(value.toBool() ? -1 : 0), ftBoolean, ValueType());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return db::ConvertValue(db::Value::Int(value.toLongLong()), ftInteger, ValueType());
    case QMetaType::Double:
    case QMetaType::Float:
      return db::ConvertValue(db::Value::Float(value.toDouble()), ftFloat, ValueType());
    case QMetaType::QDateTime:
      return db::ConvertValue(db::Value::Float(rtl::ToDateTime(value.toDateTime())), ftDateTime, ValueType());
    default: {
      if (ValueType() == ftWideString) return db::Value::Text(value.toString());
      return FromString(value.toString());
    }
  }
}

// Stores Null after the usual checks; a Null skips Store's length test.
void TField::Clear() {
  CheckSettable();
  Store(db::Value::Null());
}

// --- Aggregates -------------------------------------------------------------------------

TAggregateField::TAggregateField(TComponent* owner) : TField(owner, ftAggregate) {
  // Aggregates are computed, never written: they are read-only, and with no provider flags they
  // take part in no statement when the row is written.
  SetReadOnly(true);
  SetProviderFlags(0);
}

// Accepts only FUNCTION(field) with a name before the parenthesis: " sum( Valor ) " gives SUM and
// Valor, while "SUM()", "(Valor)" or "TOTAL(Valor)" raise.
TAggregateField::Parsed TAggregateField::Parse() const {
  const QString text = expression_.trimmed();
  const qsizetype open = text.indexOf(QLatin1Char('('));
  Parsed parsed;
  if (open > 0 && text.endsWith(QLatin1Char(')'))) {
    parsed.function = text.left(open).trimmed().toUpper();
    parsed.field = text.mid(open + 1, text.size() - open - 2).trimmed();
  }
  static const char* const kFunctions[] = {"SUM", "COUNT", "AVG", "MIN", "MAX"};
  bool known = false;
  for (const char* f : kFunctions) known = known || parsed.function == QLatin1String(f);
  if (!known || parsed.field.isEmpty())
    throw EDatabaseError(QStringLiteral("Expressão de agregado não suportada: '%1'").arg(expression_));
  return parsed;
}

// Computing the value sets resultType_; while the aggregate is inactive or its data set closed,
// the kind last computed is kept.
TFieldType TAggregateField::ResultType() const {
  CurrentValue();  // settles the kind
  return resultType_;
}

db::Value TAggregateField::CurrentValue() const {
  const TDataSet* ds = DataSet();
  if (!active_ || ds == nullptr || !ds->Active()) return db::Value::Null();
  // The cache is keyed by the data set and its Version(); a change in either recomputes over all
  // rows.
  if (cachedFor_ == ds && cachedVersion_ == ds->Version()) return cached_;
  const Parsed parsed = Parse();
  const TField* source = ds->FieldByName(parsed.field);
  const TFieldType kind = source->DataType();
  // Only COUNT accepts any kind. The others need an integer, auto-number, float, BCD or date
  // field, so MIN of a boolean or text field raises.
  if (parsed.function != QLatin1String("COUNT") && !db::IsNumericType(kind) && kind != ftDateTime)
    throw EDatabaseError(QStringLiteral("O agregado '%1' exige um campo numérico.").arg(expression_));
  const int index = source->Index();
  int64_t count = 0;
  int64_t intSum = 0;  // integers and currency raw values
  double floatSum = 0;
  db::Value best;
  const bool isMin = parsed.function == QLatin1String("MIN");
  const bool isMax = parsed.function == QLatin1String("MAX");
  // Floats and dates sum and compare their doubles; the rest use their integers, BCD raw amounts
  // included.
  const bool floatKind = kind == ftFloat || kind == ftDateTime;
  // Nulls are skipped by every function: over 3, null and 5, COUNT gives 2, SUM 8 and AVG 4.0.
  for (int row = 0; row < ds->RecordCount(); ++row) {
    const db::Value v = ds->CellAt(row, index);
    if (v.isNull) continue;
    ++count;
    if (floatKind)
      floatSum += v.f;
    else if (kind != ftWideString)
      intSum += v.i;
    if (isMin || isMax) {
      const bool better = best.isNull || (floatKind ? (isMin ? v.f < best.f : v.f > best.f)
                                                    : (isMin ? v.i < best.i : v.i > best.i));
      if (better) best = v;
    }
  }
  db::Value result;
  // Auto-number results become plain integers. COUNT is always an integer and gives 0 rather than
  // Null when no value is present; the other functions give Null then.
  TFieldType type = kind == ftAutoInc ? ftInteger : kind;
  if (parsed.function == QLatin1String("COUNT")) {
    type = ftInteger;
    result = db::Value::Int(count);
  } else if (count == 0) {
    result = db::Value::Null();
  } else if (isMin || isMax) {
    result = best;
  } else if (parsed.function == QLatin1String("SUM")) {
    result = floatKind ? db::Value::Float(floatSum) : db::Value::Int(intSum);
  } else {  // AVG
    // AVG of BCD stays BCD, rounding the raw mean half to even (raw amounts 1 and 2 give 2). Any
    // other kind averages to a float, so integers 1 and 2 give 1.5.
    if (kind == ftBCD) {
      result = db::Value::Int(static_cast<int64_t>(std::nearbyint(static_cast<double>(intSum) / count)));
    } else {
      type = ftFloat;
      result = db::Value::Float(floatKind ? floatSum / count : static_cast<double>(intSum) / count);
    }
  }
  // The kind, value and cache key are stored together so that ResultType and the next read agree
  // with this result.
  resultType_ = type;
  cached_ = result;
  cachedFor_ = ds;
  cachedVersion_ = ds->Version();
  return result;
}
