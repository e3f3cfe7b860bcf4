#pragma once

// Internal to platform/db/postgres: values in PostgreSQL's text form, read and written in
// the form each field kind keeps them (see db::Storage).

#include <QByteArray>
#include <QString>
#include <string_view>

#include "platform/db/DataTypes.h"
#include "platform/db/RowStore.h"
#include "platform/rtl/DateTime.h"

namespace db::postgres {

// Kind and text size of a declared type as format_type() gives it ("character
// varying(255)", "currency", "yesno", "timestamp(3) without time zone", ...).
TFieldType TypeFromDeclaration(const QString& declaration, int* size);
// The kind of a result value of the given type (by its oid), for expressions.
TFieldType KindOfType(unsigned oid);

// Reads "yyyy-mm-dd[ hh:mm:ss[.ffffff]]" with an optional zone, which is dropped.
bool ParseTimestamp(std::string_view text, TDateTime& value);
// An exact decimal text in Currency's raw form (four implied decimals), rounding halves
// away from zero; numbers in other forms go through double.
bool ParseCurrencyRaw(std::string_view text, int64_t& raw);

// A non-null value of PostgreSQL's text form as the field kind keeps it; null when it
// does not convert.
Value ReadText(std::string_view text, TFieldType type);
void LoadText(std::string_view text, TFieldType type, RowStore& store, int row, int column);
// A non-null value in PostgreSQL's text form.
QByteArray WriteText(const Value& value, TFieldType type);

}  // namespace db::postgres
