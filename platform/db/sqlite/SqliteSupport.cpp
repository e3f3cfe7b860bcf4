/*
 * Wraps SQLite's C API for the rest of platform/db and turns every failure into EDatabaseError
 * with a Portuguese text built by ErrorMessage, which Raise, Statement and Bind all share.
 * Statement owns one prepared statement and refuses SQL holding no instruction or more than one;
 * Step raises on failure, and Run steps to the end, then resets and clears bindings for reuse.
 * TypeFromDeclaration maps a declared column type to a field kind, and ReadColumn and Bind convert
 * between SQLite's storage classes and Value by that kind. Date-times are written as text and read
 * back as a day count in which 1970-01-01 is day 25569, with the time of day as the fraction.
 */
#include "platform/db/sqlite/SqliteSupport.h"

#include <QByteArray>
#include <QDateTime>
#include <cmath>
#include <cstring>

#include "platform/db/IsoDigits.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"

namespace db::sqlite {

namespace {

// sqlite3_errmsg describes the latest failure on the handle, which may be another one, so it is
// used only when the handle's last code equals code; otherwise SQLite's generic text for the code
// is used.
QString SqliteText(sqlite3* db, int code) {
  if (db != nullptr && sqlite3_errcode(db) == code) return QString::fromUtf8(sqlite3_errmsg(db));
  return QString::fromUtf8(sqlite3_errstr(code));
}

// The English diagnosis SQLite gives for a statement, turned into Portuguese where the
// system's users would meet it.
QString TranslateStatementError(const QString& text) {
  // Checked in order; the text after the English prefix, such as the table or column name, is
  // kept, so "no such table: clientes" becomes "Tabela inexistente: clientes".
  static const struct {
    const char* prefix;
    const char* portuguese;
  } kKnown[] = {
      {"no such table: ", "Tabela inexistente: "},
      {"no such column: ", "Coluna inexistente: "},
      {"ambiguous column name: ", "Nome de coluna ambíguo: "},
  };
  for (const auto& known : kKnown) {
    if (text.startsWith(QLatin1String(known.prefix)))
      return QString::fromUtf8(known.portuguese) +
             text.mid(static_cast<qsizetype>(std::strlen(known.prefix)));
  }
  // A contains test, not a prefix test, because SQLite puts the offending token before these
  // words; the whole text is kept in parentheses.
  if (text.contains(QLatin1String("syntax error")))
    return QStringLiteral("Erro de sintaxe no comando SQL (%1)").arg(text);
  return QStringLiteral("Erro no comando SQL: %1").arg(text);
}

}  // namespace

// Switches on code & 0xFF, the primary result code, so an extended code such as SQLITE_IOERR_WRITE
// lands on the SQLITE_IOERR case. detail is computed first, but only some messages include it.
QString ErrorMessage(sqlite3* db, int code) {
  const QString detail = SqliteText(db, code);
  switch (code & 0xFF) {
    // Lock contention carries no SQLite detail, only the advice to retry.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral(
          "O banco de dados está bloqueado por outro usuário ou programa. Nada foi gravado; tente novamente "
          "em instantes.");
    case SQLITE_FULL:
      return QStringLiteral("Disco cheio: não foi possível gravar no banco de dados. Nada foi gravado.");
    case SQLITE_READONLY:
      return QStringLiteral("O banco de dados está somente para leitura; não é possível gravar (%1).")
          .arg(detail);
    // detail carries SQLite's own constraint text, which names what was violated.
    case SQLITE_CONSTRAINT:
      return QStringLiteral("O banco de dados recusou a gravação por uma restrição: %1").arg(detail);
    case SQLITE_NOTADB:
      return QStringLiteral("O arquivo não é um banco de dados válido.");
    case SQLITE_CORRUPT:
      return QStringLiteral("O arquivo do banco de dados está danificado (%1).").arg(detail);
    case SQLITE_IOERR:
      return QStringLiteral("Erro de leitura ou gravação no arquivo do banco de dados (%1).").arg(detail);
    case SQLITE_CANTOPEN:
      return QStringLiteral("Não foi possível abrir o arquivo do banco de dados (%1).").arg(detail);
    case SQLITE_TOOBIG:
      return QStringLiteral("Valor grande demais para o banco de dados.");
    case SQLITE_NOMEM:
      return QStringLiteral("Memória insuficiente para a operação no banco de dados.");
    // These codes describe the SQL itself, so their text goes through the statement translation.
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_ERROR:
      return TranslateStatementError(detail);
    default:
      return QStringLiteral("Erro do banco de dados: %1").arg(detail);
  }
}

// Declared [[noreturn]]; it always throws.
void Raise(sqlite3* db, int code) {
  throw EDatabaseError(ErrorMessage(db, code));
}

// The byte length is passed, so SQLite reads exactly the UTF-8 bytes. tail points just past the
// first statement.
Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
  const QByteArray utf8 = sql.toUtf8();
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, &tail);
  // The message is taken before finalizing, while the connection's last error still matches rc for
  // SqliteText. stmt_ may already be null here.
  if (rc != SQLITE_OK) {
    const QString message = ErrorMessage(db, rc);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw EDatabaseError(message);
  }
  // One statement only: what follows may be blanks and semicolons, nothing else.
  for (const char* p = tail; p != nullptr && *p != '\0'; ++p) {
    // Bytes up to ' ' cover spaces, tabs and newlines. "SELECT 1; ;\n" passes, while "SELECT 1;
    // SELECT 2" stops at 'S' and is refused.
    if (*p == ';' || static_cast<unsigned char>(*p) <= ' ') continue;
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw EDatabaseError(QStringLiteral("O comando SQL deve ter uma única instrução."));
  }
  // Blank SQL prepares with SQLITE_OK and a null statement, so this check must come after the
  // success test.
  if (stmt_ == nullptr) throw EDatabaseError(QStringLiteral("O comando SQL está vazio."));
}

// sqlite3_finalize ignores a null pointer, so default-built and moved-from statements destroy
// without effect.
Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

// The source is left with a null statement, so exactly one object finalizes it.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
  other.stmt_ = nullptr;
}

// The statement already held is finalized before taking the other's. The self check keeps it from
// finalizing the statement it would then take.
Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

// On an error, the message is taken before sqlite3_reset. The reset makes the statement ready to
// step again and keeps its bindings.
bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const QString message = ErrorMessage(db_, rc);
  sqlite3_reset(stmt_);
  throw EDatabaseError(message);
}

// Any rows are stepped through and dropped. The closing Reset also clears bindings, so the next
// run must bind again. A failure throws out of Step, which has already reset the statement.
void Statement::Run() {
  while (Step()) {
  }
  Reset();
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

// Words are tested in a fixed order and the first match wins: "TIMESTAMP" gives ftDateTime,
// "BIGINT" gives ftInteger, "LONG VARCHAR" gives ftWideString with size 0 because LONG is tested
// before CHAR, and "VARCHAR(40)" gives size 40.
TFieldType TypeFromDeclaration(const char* declaration, int* size) {
  *size = 0;
  // An expression column has no declared type; the size stays 0.
  if (declaration == nullptr || *declaration == '\0') return ftUnknown;
  const QByteArray decl = QByteArray(declaration).toUpper();
  auto has = [&decl](const char* word) { return decl.contains(word); };
  // "BIT" must be the whole declaration; the other words match anywhere in it.
  if (has("YESNO") || has("BOOL") || decl == "BIT" || has("LOGICAL")) return ftBoolean;
  if (has("DATE") || has("TIME")) return ftDateTime;
  if (has("CURRENCY") || has("MONEY") || has("DECIMAL") || has("NUMERIC")) return ftBCD;
  if (has("DOUBLE") || has("FLOAT") || has("REAL")) return ftFloat;
  if (has("INT") || has("COUNTER")) return ftInteger;
  // Long text and blobs keep size 0, meaning no declared length.
  if (has("MEMO") || has("CLOB") || has("LONG") || has("BLOB")) return ftWideString;
  if (has("CHAR") || has("TEXT") || has("STRING")) {
    *size = 255;
    // Without a parenthesis, or with an unreadable or non-positive number inside it, as in
    // "CHAR(0)", the size stays 255.
    const qsizetype open = decl.indexOf('(');
    if (open >= 0) {
      bool ok = false;
      const int declared = decl.mid(open + 1, decl.indexOf(')', open) - open - 1).trimmed().toInt(&ok);
      if (ok && declared > 0) *size = declared;
    }
    return ftWideString;
  }
  // Anything unmatched, such as "NUMBER", is read as a float.
  return ftFloat;  // other numeric declarations
}

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Moves January and February to the end of the previous year, so the leap day is the last day of
  // the shifted year; 1970-01-01 counts as month 11 of 1969.
  y -= m <= 2;
  // A 400-year era, rounded down also for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the shifted year counted from March 1; January 1 gives (153 * 10 + 2) / 5 + 0 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  // Day within the era, adding a leap day every fourth year except centuries not divisible by 400.
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: era 4, yoe 369, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Added to DaysFromCivil, so 1970-01-01 is day 25569 and day 0 is 1899-12-30.
constexpr int64_t kDaysFrom1899To1970 = 25569;

using iso::Digits;

// kDays allows February 29, and the leap test then refuses it in common years: 1900 fails and 2000
// passes. A year below 1 is refused.
bool ValidDate(int y, int m, int d) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return !(m == 2 && d == 29 && !leap);
}

}  // namespace

// Bind converts this text with toLatin1, which is enough for its digits and separators.
QString DateTimeToStorage(TDateTime value) {
  return QString::fromStdString(iso::DateTimeText(value, false));
}

bool ParseStorageDateTime(std::string_view text, TDateTime& value) {
  // Time parts default to 0, so a date alone such as "1970-01-01" reads as midnight.
  int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
  // The first ten characters must be 'yyyy-mm-dd' and a real calendar day; "1970-02-30" is
  // refused.
  if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, mo) ||
      text[7] != '-' || !Digits(text, 8, 2, d) || !ValidDate(y, mo, d))
    return false;
  size_t pos = 10;
  int zoneMinutes = 0;
  bool zoned = false;
  // After the date comes ' ' or 'T' and then 'hh:mm'; the size test makes sure those six
  // characters exist.
  if (pos < text.size()) {
    if ((text[pos] != ' ' && text[pos] != 'T') || !Digits(text, pos + 1, 2, h) || text.size() < pos + 6 ||
        text[pos + 3] != ':' || !Digits(text, pos + 4, 2, mi))
      return false;
    pos += 6;
    if (pos < text.size() && text[pos] == ':') {
      if (!Digits(text, pos + 1, 2, s)) return false;
      pos += 3;
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        iso::FractionMilliseconds(text, pos, ms);
      }
    }
    // Other tools may write the zone: "Z" or "+hh:mm"; the time is then read as local time.
    if (pos < text.size() && text[pos] == 'Z') {
      zoned = true;
      ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      int zh = 0, zm = 0;
      // Accepts "+hh:mm" and "+hhmm". For "+03:00" the minutes start at pos + 4, and for "+0300"
      // at pos + 3.
      const size_t minutesAt = pos + 3 < text.size() && text[pos + 3] == ':' ? pos + 4 : pos + 3;
      if (!Digits(text, pos + 1, 2, zh) || !Digits(text, minutesAt, 2, zm) || zh > 14 || zm > 59)
        return false;
      // "-03:30" gives -(3 * 60 + 30) = -210 minutes.
      zoneMinutes = (zh * 60 + zm) * (text[pos] == '-' ? -1 : 1);
      zoned = true;
      pos = minutesAt + 2;
    }
    // Leftover characters or an hour, minute or second out of range refuse the whole text;
    // "1970-01-01 24:00" fails.
    if (pos < text.size() || h > 23 || mi > 59 || s > 59) return false;
  }
  // The time is taken at its stated offset and converted to the machine's local time, and the
  // result replaces every parsed field; "12:00Z" on a UTC-3 machine reads as 09:00, and the date
  // may change.
  if (zoned) {
    const QDateTime local =
        QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::OffsetFromUTC, zoneMinutes * 60).toLocalTime();
    y = local.date().year();
    mo = local.date().month();
    d = local.date().day();
    h = local.time().hour();
    mi = local.time().minute();
    s = local.time().second();
    ms = local.time().msec();
  }
  const double day = static_cast<double>(
      DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) + kDaysFrom1899To1970);
  // Milliseconds of the day over 86400000; 12:00 gives 0.5.
  const double fraction = static_cast<double>(((h * 60 + mi) * 60 + s) * 1000 + ms) / 86400000.0;
  // Before day 0 the time is subtracted: day -1 at 06:00 becomes -1.25, so the integer part stays
  // the day and the fraction's size stays the time.
  value = day >= 0 ? day + fraction : day - fraction;
  return true;
}

// The conversion follows the field kind, since an SQLite column can hold any storage class; the
// stored class only decides how the value is read.
Value ReadColumn(sqlite3_stmt* stmt, int column, TFieldType type) {
  const int kind = sqlite3_column_type(stmt, column);
  // A stored NULL is Null for every kind.
  if (kind == SQLITE_NULL) return Value::Null();
  switch (type) {
    case ftAutoInc:
    case ftInteger:
      // A REAL in an integer field is rounded half away from zero, so 2.5 gives 3.
      if (kind == SQLITE_FLOAT) return Value::Int(std::llround(sqlite3_column_double(stmt, column)));
      return Value::Int(sqlite3_column_int64(stmt, column));
    case ftBoolean:
      // Text is lowercased first, so "Sim", "TRUE" and "1" read as true; any other text whose
      // integer value is 0 reads as false.
      if (kind == SQLITE_TEXT) {
        const QByteArray text =
            QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))).toLower();
        // True is kept as -1 and false as 0, the form Bind writes back.
        return Value::Int(text == "true" || text == "yes" || text == "sim" || (text.toLongLong() != 0) ? -1
                                                                                                       : 0);
      }
      return Value::Int(sqlite3_column_double(stmt, column) != 0 ? -1 : 0);
    case ftBCD:
      // A stored integer is a whole amount: 12 becomes 12 * Currency::Scale raw units. The bounds
      // keep that product inside int64; otherwise the double path is taken.
      if (kind == SQLITE_INTEGER) {
        const int64_t units = sqlite3_column_int64(stmt, column);
        if (units < INT64_MAX / Currency::Scale && units > INT64_MIN / Currency::Scale)
          return Value::Int(units * Currency::Scale);
      }
      return Value::Int(CurrencyRawFromDouble(sqlite3_column_double(stmt, column)));
    case ftFloat:
      return Value::Float(sqlite3_column_double(stmt, column));
    case ftDateTime: {
      // A number is taken as the day count itself.
      if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT)
        return Value::Float(sqlite3_column_double(stmt, column));
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      TDateTime parsed;
      // A text that is no date cannot be shown as one; it reads as empty, and stays
      // untouched in the file unless the field itself is written.
      if (!ParseStorageDateTime(
              std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))), parsed))
        return Value::Null();
      return Value::Float(parsed);
    }
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of the
    // UTF-8 text just fetched.
    default: {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return Value::Text(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
  }
}

// Writes each kind in the form ReadColumn reads back.
void Bind(sqlite3_stmt* stmt, int index, const Value& value, TFieldType type) {
  int rc;
  // A null value binds NULL whatever the kind.
  if (value.isNull) {
    rc = sqlite3_bind_null(stmt, index);
  } else {
    switch (type) {
      case ftBoolean:
        rc = sqlite3_bind_int(stmt, index, value.i != 0 ? -1 : 0);
        break;
      // value.i is the raw amount; a raw of 3 * Currency::Scale binds the integer 3, and
      // ReadColumn turns it back into 3 * Currency::Scale.
      case ftBCD:
        // Whole amounts as integers, others as REAL: both read back exactly and show
        // as plain numbers in any SQLite tool.
        if (value.i % Currency::Scale == 0)
          rc = sqlite3_bind_int64(stmt, index, value.i / Currency::Scale);
        else
          rc = sqlite3_bind_double(stmt, index, Currency::FromRaw(value.i).ToDouble());
        break;
      case ftFloat:
        rc = sqlite3_bind_double(stmt, index, value.f);
        break;
      case ftDateTime: {
        const QByteArray text = DateTimeToStorage(value.f).toLatin1();
        rc =
            sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      case ftWideString:
      case ftUnknown: {
        const QByteArray text = value.s.toUtf8();
        rc =
            sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      // All remaining kinds, such as ftInteger and ftAutoInc, bind value.i as a 64-bit integer.
      default:
        rc = sqlite3_bind_int64(stmt, index, value.i);
        break;
    }
  }
  // Raised through the statement's own connection; a bad index gives SQLITE_RANGE, which goes
  // through the statement translation.
  if (rc != SQLITE_OK) Raise(sqlite3_db_handle(stmt), rc);
}

}  // namespace db::sqlite
