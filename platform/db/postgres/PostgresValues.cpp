/*
 * Converts values between PostgreSQL's text form and the forms each field kind keeps. A kind is
 * chosen from a declared type name or a result oid. ReadText then builds a Value, and LoadText
 * writes straight into a RowStore cell, falling back on ReadText for kinds it does not handle
 * itself. WriteText goes the other way. Currency amounts travel as int64 raw values scaled by
 * Currency::Scale and written with four decimal digits; timestamps become TDateTime through rtl's
 * encoders, and booleans are kept as -1 or 0.
 */
#include "platform/db/postgres/PostgresValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/db/IsoDigits.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"

namespace db::postgres {

namespace {

using iso::Digits;

// Succeeds only when from_chars consumes the whole text without error, so "12x", " 12", an empty
// text and out-of-range values all fail; from_chars also rejects a leading '+'.
bool ParseInt(std::string_view text, int64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Same whole-text rule as ParseInt, with from_chars accepting fixed or scientific notation.
bool ParseDouble(std::string_view text, double& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Writes value in decimal with leading zeros up to width digits: value 50 with width 4 gives
// "0050", and a wider value is written in full. Callers here pass only non-negative values.
void AppendPadded(QByteArray& out, int value, int width) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  for (int n = static_cast<int>(end - digits); n < width; ++n) out += '0';
  out.append(digits, end - digits);
}

}  // namespace

// Tests the lower-cased declaration in a fixed order, and the first match decides; size stays 0
// except for character and text types.
TFieldType TypeFromDeclaration(const QString& declaration, int* size) {
  *size = 0;
  const QString decl = declaration.toLower();
  // An empty declaration is the only one that gives ftUnknown; every unmatched name reads as
  // ftWideString.
  if (decl.isEmpty()) return ftUnknown;
  if (decl == QLatin1String("yesno") || decl == QLatin1String("boolean")) return ftBoolean;
  // startsWith covers timestamps with or without time zone and with a precision such as
  // "timestamp(3)"; "date" must match exactly.
  if (decl.startsWith(QLatin1String("timestamp")) || decl == QLatin1String("date")) return ftDateTime;
  // numeric with or without precision, as in "numeric(12,2)", is kept in the currency kind's raw
  // int64 form.
  if (decl == QLatin1String("currency") || decl.startsWith(QLatin1String("numeric")) ||
      decl == QLatin1String("money"))
    return ftBCD;
  if (decl == QLatin1String("double precision") || decl == QLatin1String("real")) return ftFloat;
  if (decl == QLatin1String("integer") || decl == QLatin1String("bigint") ||
      decl == QLatin1String("smallint"))
    return ftInteger;
  // The 255 default holds for text and for character types that give no length.
  if (decl.startsWith(QLatin1String("character")) || decl == QLatin1String("text")) {
    *size = 255;
    const qsizetype open = decl.indexOf(QLatin1Char('('));
    if (open >= 0) {
      bool ok = false;
      // The length is the text between the first '(' and the next ')': "character varying(40)"
      // gives 40, while a non-numeric or non-positive length keeps 255.
      const int declared = decl.mid(open + 1, decl.indexOf(QLatin1Char(')'), open) - open - 1).toInt(&ok);
      if (ok && declared > 0) *size = declared;
    }
    return ftWideString;
  }
  return ftWideString;
}

// Maps a fixed set of oids to kinds; every oid not listed reads as ftWideString.
TFieldType KindOfType(unsigned oid) {
  switch (oid) {
    case 16:
      return ftBoolean;
    case 20:
    case 21:
    case 23:
    case 26:
      return ftInteger;
    case 700:
    case 701:
      return ftFloat;
    case 1700:
      return ftBCD;
    case 1082:
    case 1114:
    case 1184:
      return ftDateTime;
    default:
      return ftWideString;
  }
}

// Fields sit at fixed offsets: the date fills characters 0 to 9, then an optional ' ' or 'T' is
// followed by hh:mm:ss, then an optional fraction.
bool ParseTimestamp(std::string_view text, TDateTime& value) {
  int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
  if (text.size() < 10 || !Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, mo) ||
      text[7] != '-' || !Digits(text, 8, 2, d))
    return false;
  size_t pos = 10;
  if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) {
    if (!Digits(text, pos + 1, 2, h) || text.size() < pos + 9 || text[pos + 3] != ':' ||
        !Digits(text, pos + 4, 2, mi) || text[pos + 6] != ':' || !Digits(text, pos + 7, 2, s))
      return false;
    // pos now points past the seconds; for a plain "yyyy-mm-dd hh:mm:ss" it is 19, the end of the
    // text.
    pos += 9;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      iso::FractionMilliseconds(text, pos, ms);
    }
  }
  // A zone ("+00", "-03:00") of a timestamptz: the wall-clock time is what is kept.
  if (pos < text.size() && text[pos] != '+' && text[pos] != '-') return false;
  // An Exception from the encoders becomes false, so well-formed text with impossible parts is
  // treated like text that does not parse.
  try {
    value = rtl::ComposeDateTime(rtl::EncodeDate(y, mo, d), rtl::EncodeTime(h, mi, s, ms));
  } catch (const Exception&) {
    return false;
  }
  return true;
}

bool ParseCurrencyRaw(std::string_view text, int64_t& raw) {
  size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) pos = 1;
  const size_t point = text.find('.', pos);
  // whole runs from after the sign to the first point, or to the end; fraction is everything after
  // that point.
  const std::string_view whole = text.substr(pos, point == std::string_view::npos ? text.npos : point - pos);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  int64_t units = 0;
  // The exact path needs a non-empty whole of at most 14 digits, so units times the four-decimal
  // scale stays inside int64. The sign was already stripped, so a negative units means a second
  // sign, as in "--5".
  bool plain = !whole.empty() && whole.size() <= 14 && ParseInt(whole, units) && units >= 0;
  int64_t decimals = 0;
  // Only the first four fraction digits count, and a fifth digit of 5 or more rounds the magnitude
  // up: "1.23456" gives 2346, "1.23444" gives 2344. Any non-digit leaves the exact path, and
  // "0.99995" reaches 10000, which still adds as one whole unit.
  for (size_t i = 0; plain && i < fraction.size(); ++i) {
    const char c = fraction[i];
    if (c < '0' || c > '9')
      plain = false;
    else if (i < 4)
      decimals = decimals * 10 + (c - '0');
    else if (i == 4 && c >= '5')
      decimals += 1;  // halves away from zero
  }
  if (plain) {
    // Scales a short fraction to four places: "1.5" turns decimals 5 into 5000, so raw is 15000.
    for (size_t i = fraction.size(); i < 4; ++i) decimals *= 10;
    raw = units * Currency::Scale + decimals;
    // The sign is applied to the rounded magnitude, so negatives also round away from zero.
    if (negative) raw = -raw;
    return true;
  }
  double number;
  // Fallback for forms such as exponents ("1e3") or more than 14 whole digits; the 9.2e14 bound
  // keeps the scaled raw value inside int64.
  if (!ParseDouble(text, number) || !std::isfinite(number) || std::fabs(number) > 9.2e14) return false;
  raw = CurrencyRawFromDouble(number);
  return true;
}

Value ReadText(std::string_view text, TFieldType type) {
  switch (type) {
    case ftAutoInc:
    case ftInteger: {
      int64_t i;
      // Text such as "3.7" or "1e3" falls back to double and is rounded to nearest by llround,
      // halves away from zero; the 9.2e18 bound keeps the result inside int64.
      if (ParseInt(text, i)) return Value::Int(i);
      double f;
      if (ParseDouble(text, f) && std::isfinite(f) && std::fabs(f) < 9.2e18)
        return Value::Int(std::llround(f));
      return Value::Null();
    }
    case ftBoolean: {
      // True is kept as -1 and false as 0; numeric text counts as true when it is non-zero.
      if (text == "t" || text == "true") return Value::Int(-1);
      if (text == "f" || text == "false") return Value::Int(0);
      double f;
      if (!ParseDouble(text, f)) return Value::Null();
      return Value::Int(f != 0 ? -1 : 0);
    }
    case ftBCD: {
      int64_t raw;
      return ParseCurrencyRaw(text, raw) ? Value::Int(raw) : Value::Null();
    }
    case ftFloat: {
      double f;
      if (ParseDouble(text, f)) return Value::Float(f);
      if (text == "Infinity") return Value::Float(std::numeric_limits<double>::infinity());
      if (text == "-Infinity") return Value::Float(-std::numeric_limits<double>::infinity());
      return Value::Null();
    }
    case ftDateTime: {
      // A text that is no date (infinity, a year BC) cannot be shown as one: empty.
      TDateTime value;
      // The TDateTime is stored as a float Value.
      return ParseTimestamp(text, value) ? Value::Float(value) : Value::Null();
    }
    default:
      return Value::Text(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
}

// Direct paths write parsed values straight into the store. Integer and float break to ReadText
// when the direct parse fails, so they still get its rounding and infinity handling; currency and
// date-time return at once and leave the cell untouched on failure. A null result from ReadText
// also leaves the cell as it was.
void LoadText(std::string_view text, TFieldType type, RowStore& store, int row, int column) {
  switch (type) {
    case ftWideString:
      store.SetUtf8(row, column, text);
      return;
    case ftAutoInc:
    case ftInteger: {
      int64_t i;
      if (ParseInt(text, i)) return store.SetInt(row, column, i);
      break;
    }
    case ftBCD: {
      int64_t raw;
      if (ParseCurrencyRaw(text, raw)) return store.SetInt(row, column, raw);
      return;
    }
    case ftDateTime: {
      TDateTime value;
      if (ParseTimestamp(text, value)) store.SetFloat(row, column, value);
      return;
    }
    case ftFloat: {
      double f;
      if (ParseDouble(text, f)) return store.SetFloat(row, column, f);
      break;
    }
    default:
      break;
  }
  const Value value = ReadText(text, type);
  if (!value.isNull) store.Set(row, column, value);
}

QByteArray WriteText(const Value& value, TFieldType type) {
  QByteArray out;
  char buffer[64];
  switch (type) {
    case ftBoolean:
      // Booleans go out as the -1 or 0 numbers they are kept as, not as t or f.
      return value.i != 0 ? QByteArray("-1") : QByteArray("0");
    case ftBCD: {
      const int64_t raw = value.i;
      // Taking the magnitude in unsigned arithmetic lets the most negative int64 be negated
      // without overflow.
      const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
      if (raw < 0) out += '-';
      // With four implied decimals, raw -12345 writes "-1.2345": magnitude 12345 splits into whole
      // part 1 and remainder 2345, padded to four digits.
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude / Currency::Scale);
      out.append(buffer, end - buffer);
      out += '.';
      AppendPadded(out, static_cast<int>(magnitude % Currency::Scale), 4);
      return out;
    }
    case ftFloat: {
      if (std::isnan(value.f)) return "NaN";
      if (std::isinf(value.f)) return value.f > 0 ? "Infinity" : "-Infinity";
      // to_chars without a format gives the shortest text that reads back as the same double.
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.f);
      return QByteArray(buffer, end - buffer);
    }
    case ftDateTime:
      return QByteArray::fromStdString(iso::DateTimeText(value.f, true));
    case ftWideString:
    case ftUnknown:
      return value.s.toUtf8();
    // Every other kind, integers and auto-increment among them, writes the int member in decimal.
    default: {
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.i);
      return QByteArray(buffer, end - buffer);
    }
  }
}

}  // namespace db::postgres
