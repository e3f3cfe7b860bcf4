/*
 * Formats TDateTime values through the classic pattern language and parses date and time text,
 * with the separators and formats of the TFormatSettings passed in. Formatting decodes the value
 * once into DateTimeParts and walks the pattern token by token. For "c", "ddddd" and "t" it
 * recurses into the short date or long time format, with a depth limit. Parsing shares a position
 * index: ScanDate reads numbers in the short date format's order, ScanTime reads an optional time
 * after it, and the Try functions then require that the whole text was used. Each Str function
 * raises a conversion error where its Try function returns false.
 */
#include "platform/rtl/DateText.h"

#include <QDate>

#include "platform/rtl/TextScan.h"

namespace rtl {

using detail::IsAsciiDigit;
using detail::IsQuote;
using detail::RaiseConvert;
using detail::SkipBlanks;

namespace {

// ---------------------------------------------------------------------------------------
// Date and time.
struct DateTimeParts {
  int year, month, day, hour, minute, second, msec;
};

// Zero-fills to at least width digits without cutting wider values: Padded(7, 2) is "07", and
// Padded(123, 2) stays "123".
QString Padded(int value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Length of the run of letter starting at i, matched case-insensitively; letter must be lower case
// because only the pattern side is lowered.
int CountRepeats(const QString& pattern, qsizetype i, QChar letter) {
  int count = 0;
  while (i + count < pattern.size() && pattern[i + count].toLower() == letter) ++count;
  return count;
}

bool StartsWithNoCase(const QString& pattern, qsizetype i, QLatin1String word) {
  return pattern.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Checked over the whole pattern, so one AM/PM token anywhere puts every "h" on the twelve-hour
// clock.
bool PatternHasAmPm(const QString& pattern) {
  return pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive) ||
         pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
         pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
}

void AppendFormatted(QString& out, const QString& pattern, const DateTimeParts& t, const TFormatSettings& fs,
                     int depth);

void AppendDateAndTime(QString& out, const DateTimeParts& t, const TFormatSettings& fs, int depth) {
  AppendFormatted(out, fs.ShortDateFormat, t, fs, depth + 1);
  // At exactly midnight, the time and its leading blank are left out.
  if (t.hour || t.minute || t.second || t.msec) {
    out += QLatin1Char(' ');
    AppendFormatted(out, fs.LongTimeFormat, t, fs, depth + 1);
  }
}

void AppendFormatted(QString& out, const QString& pattern, const DateTimeParts& t, const TFormatSettings& fs,
                     int depth) {
  // FormatDateTime starts at depth 0 and each nested format adds one, so a format that refers back
  // to itself expands three levels at most.
  if (depth > 2) return;  // a format that names itself
  const bool twelveHour = PatternHasAmPm(pattern);
  bool lastWasHour = false;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    const QChar lower = c.toLower();
    bool hourToken = false;
    // Text between matching quotes is copied without the quotes; an unclosed quote runs to the end
    // of the pattern.
    if (IsQuote(c)) {
      const qsizetype close = pattern.indexOf(c, i + 1);
      const qsizetype stop = close < 0 ? pattern.size() : close;
      out += pattern.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    // "ampm" is tested before "am/pm" and always prints upper case; the two shorter forms follow
    // the case of their first letter.
    if (lower == QLatin1Char('a') && StartsWithNoCase(pattern, i, QLatin1String("ampm"))) {
      out += t.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
      i += 4;
      lastWasHour = false;
      continue;
    }
    if (lower == QLatin1Char('a') && StartsWithNoCase(pattern, i, QLatin1String("am/pm"))) {
      const bool upper = pattern[i].isUpper();
      out += t.hour < 12 ? (upper ? QStringLiteral("AM") : QStringLiteral("am"))
                         : (upper ? QStringLiteral("PM") : QStringLiteral("pm"));
      i += 5;
      lastWasHour = false;
      continue;
    }
    if (lower == QLatin1Char('a') && StartsWithNoCase(pattern, i, QLatin1String("a/p"))) {
      const bool upper = pattern[i].isUpper();
      out += t.hour < 12 ? (upper ? QStringLiteral("A") : QStringLiteral("a"))
                         : (upper ? QStringLiteral("P") : QStringLiteral("p"));
      i += 3;
      lastWasHour = false;
      continue;
    }
    // The run is measured once here, and each branch decides how much of it to consume.
    const int count = CountRepeats(pattern, i, lower);
    if (lower == QLatin1Char('d')) {
      // "ddddd" takes five letters as the short date; "ddd" and "dddd" print the padded day, since
      // no day names are kept.
      if (count >= 5) {
        AppendFormatted(out, fs.ShortDateFormat, t, fs, depth + 1);
      } else {
        out += count >= 2 ? Padded(t.day, 2) : QString::number(t.day);
      }
      i += count >= 5 ? 5 : count;
    } else if (lower == QLatin1Char('m')) {
      const int take = count >= 2 ? 2 : 1;
      // lastWasHour is set only by an hour token. In "hh:mm" the ":" leaves it set, so "mm" prints
      // minutes.
      const int value = lastWasHour ? t.minute : t.month;
      out += take == 2 ? Padded(value, 2) : QString::number(value);
      i += count;  // month names are not kept; longer runs read as "mm"
    } else if (lower == QLatin1Char('y')) {
      // "y" and "yy" print the last two digits zero-padded, so year 5 gives "05"; three or more
      // letters give four digits.
      out += count <= 2 ? Padded(t.year % 100, 2) : Padded(t.year, 4);
      i += count;
    } else if (lower == QLatin1Char('h')) {
      int hour = t.hour;
      // Twelve-hour mapping: 0 becomes 12, 13 becomes 1, 12 stays 12.
      if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
      out += count >= 2 ? Padded(hour, 2) : QString::number(hour);
      // At most two letters are taken, so "hhh" prints as "hh" followed by "h".
      i += count >= 2 ? 2 : 1;
      hourToken = true;
    } else if (lower == QLatin1Char('n')) {
      out += count >= 2 ? Padded(t.minute, 2) : QString::number(t.minute);
      i += count >= 2 ? 2 : 1;
    } else if (lower == QLatin1Char('s')) {
      out += count >= 2 ? Padded(t.second, 2) : QString::number(t.second);
      i += count >= 2 ? 2 : 1;
    } else if (lower == QLatin1Char('z')) {
      out += count >= 3 ? Padded(t.msec, 3) : QString::number(t.msec);
      i += count >= 3 ? 3 : 1;
    } else if (lower == QLatin1Char('c') && count == 1) {
      AppendDateAndTime(out, t, fs, depth);
      ++i;
    } else if (lower == QLatin1Char('t') && count <= 2) {
      AppendFormatted(out, fs.LongTimeFormat, t, fs, depth + 1);
      i += count;
    } else if (c == QLatin1Char('/') || c == QLatin1Char(':')) {
      // Separators come from the settings and skip the lastWasHour update at the loop's end, so
      // "h:m" still reads minutes.
      out += c == QLatin1Char('/') ? fs.DateSeparator : fs.TimeSeparator;
      ++i;
      continue;
    } else {
      out += c;
      ++i;
      if (c.isLetter()) lastWasHour = false;
      continue;  // other literals between "h" and "m" keep the minute reading
    }
    // Every consumed token other than an hour clears the flag, so "h d m" reads its "m" as the
    // month.
    lastWasHour = hourToken;
  }
}

// Decoded once, so every token reads the same fields.
DateTimeParts Parts(TDateTime value) {
  DateTimeParts t{};
  DecodeDateTime(value, t.year, t.month, t.day, t.hour, t.minute, t.second, t.msec);
  return t;
}

// Reads 1 to `maxDigits` digits.
bool ReadNumber(const QString& s, qsizetype& i, int maxDigits, int& value, int* digits = nullptr) {
  int count = 0;
  value = 0;
  // Stops after maxDigits even inside a longer run: "12345" with four gives 1234 and leaves i on
  // the 5.
  while (i < s.size() && IsAsciiDigit(s[i]) && count < maxDigits) {
    value = value * 10 + (s[i].unicode() - '0');
    ++i;
    ++count;
  }
  if (digits) *digits = count;
  return count > 0;
}

// Hours and minutes are required, seconds are optional, and milliseconds come only after seconds;
// "9:05 pm" gives 21:05 with ":" as the separator.
bool ScanTime(const QString& s, qsizetype& i, const TFormatSettings& fs, TDateTime& value) {
  int hour, minute, second = 0, msec = 0;
  SkipBlanks(s, i);
  if (!ReadNumber(s, i, 2, hour)) return false;
  if (i >= s.size() || s[i] != fs.TimeSeparator) return false;
  ++i;
  if (!ReadNumber(s, i, 2, minute)) return false;
  if (i < s.size() && s[i] == fs.TimeSeparator) {
    ++i;
    if (!ReadNumber(s, i, 2, second)) return false;
    if (i < s.size() && s[i] == fs.DecimalSeparator) {
      ++i;
      if (!ReadNumber(s, i, 3, msec)) return false;
    }
  }
  SkipBlanks(s, i);
  if (StartsWithNoCase(s, i, QLatin1String("am")) || StartsWithNoCase(s, i, QLatin1String("pm"))) {
    if (hour < 1 || hour > 12) return false;
    const bool pm = s[i].toLower() == QLatin1Char('p');
    // 12 am becomes 0 and 12 pm stays 12; hours outside 1 to 12 were refused just above.
    hour = hour % 12 + (pm ? 12 : 0);
    i += 2;
    SkipBlanks(s, i);
  }
  // Range checks run after the AM/PM shift; milliseconds need none, since three digits stay below
  // 1000.
  if (hour > 23 || minute > 59 || second > 59) return false;
  value = EncodeTime(hour, minute, second, msec);
  return true;
}

// The order of day, month and year as the short date format names them.
QString DateOrder(const QString& format) {
  // Takes each letter at its first appearance: "dd/mm/yyyy" gives "dmy" and "yyyy-MM-dd" gives
  // "ymd"; a format lacking one of the three falls back to "dmy".
  QString order;
  for (QChar c : format) {
    const QChar lower = c.toLower();
    if ((lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')) &&
        !order.contains(lower))
      order += lower;
  }
  return order.size() == 3 ? order : QStringLiteral("dmy");
}

// Two-digit years fall within fifty years of the current one.
int ExpandYear(int year, int digits) {
  if (digits > 2) return year;
  // Two-digit years land from base to base + 99. With base 1974, 30 becomes 1930, which is below
  // base and so becomes 2030, while 80 stays 1980.
  const int base = CurrentDateTime().date().year() - 50;
  year += base / 100 * 100;
  if (year < base) year += 100;
  return year;
}

// Reads two or three numbers of up to four digits, joined by the date separator, and assigns them
// by DateOrder; the position is left after the last number for the caller to check the rest.
bool ScanDate(const QString& s, qsizetype& i, const TFormatSettings& fs, TDateTime& value) {
  const QString order = DateOrder(fs.ShortDateFormat);
  int numbers[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  SkipBlanks(s, i);
  int found = 0;
  for (; found < 3; ++found) {
    if (found > 0) {
      if (i >= s.size() || s[i] != fs.DateSeparator) break;
      ++i;
    }
    if (!ReadNumber(s, i, 4, numbers[found], &digits[found])) return false;
  }
  // A single number is no date, so "12:30" fails here and TryStrToDateTime retries it as a time.
  if (found < 2) return false;
  int year = CurrentDateTime().date().year(), month = 0, day = 0;
  int yearDigits = 4;
  if (found == 2) {  // no year: the current one
    const QString dayMonth = QString(order).remove(QLatin1Char('y'));
    // DateOrder always holds three letters, so removing "y" leaves exactly day and month in format
    // order.
    for (int k = 0; k < 2; ++k) (dayMonth[k] == QLatin1Char('d') ? day : month) = numbers[k];
  } else {
    for (int k = 0; k < 3; ++k) {
      if (order[k] == QLatin1Char('d')) day = numbers[k];
      if (order[k] == QLatin1Char('m')) month = numbers[k];
      if (order[k] == QLatin1Char('y')) {
        year = numbers[k];
        yearDigits = digits[k];
      }
    }
    // Only one- or two-digit years are expanded; "0024" keeps year 24.
    year = ExpandYear(year, yearDigits);
  }
  // QDate rejects month 0, day 31 in a thirty-day month, and day 29 of February outside leap
  // years.
  if (year < 1 || year > 9999 || !QDate(year, month, day).isValid()) return false;
  value = EncodeDate(year, month, day);
  return true;
}

}  // namespace

// --- Date and time ---------------------------------------------------------------------------

QString FormatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& fs) {
  const DateTimeParts t = Parts(value);
  QString out;
  if (pattern.isEmpty())
    AppendDateAndTime(out, t, fs, 0);
  else
    AppendFormatted(out, pattern, t, fs, 0);
  return out;
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(QStringLiteral("c"), value, fs);
}

QString DateToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(fs.ShortDateFormat, value, fs);
}

QString TimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(fs.LongTimeFormat, value, fs);
}

bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& fs) {
  qsizetype i = 0;
  TDateTime time = 0;
  // ScanTime has already skipped trailing blanks, so only other leftover text fails.
  if (!ScanTime(s, i, fs, time) || i != s.size()) return false;
  value = time;
  return true;
}

TDateTime StrToTime(const QString& s, const TFormatSettings& fs) {
  TDateTime value = 0;
  if (!TryStrToTime(s, value, fs)) RaiseConvert("'%1' is not a valid time", s);
  return value;
}

bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& fs) {
  qsizetype i = 0;
  TDateTime date = 0;
  if (!ScanDate(s, i, fs, date)) return false;
  // Blanks after the date are allowed; anything else fails.
  SkipBlanks(s, i);
  if (i != s.size()) return false;
  value = date;
  return true;
}

TDateTime StrToDate(const QString& s, const TFormatSettings& fs) {
  TDateTime value = 0;
  if (!TryStrToDate(s, value, fs)) RaiseConvert("'%1' is not a valid date", s);
  return value;
}

bool TryStrToDateTime(const QString& s, TDateTime& value, const TFormatSettings& fs) {
  qsizetype i = 0;
  TDateTime date = 0;
  if (!ScanDate(s, i, fs, date)) return TryStrToTime(s, value, fs);  // a time alone is day zero
  SkipBlanks(s, i);
  TDateTime time = 0;
  // Nothing after the date leaves the time at midnight; otherwise the time must reach the end of
  // the text.
  if (i < s.size() && (!ScanTime(s, i, fs, time) || i != s.size())) return false;
  value = ComposeDateTime(date, time);
  return true;
}

TDateTime StrToDateTime(const QString& s, const TFormatSettings& fs) {
  TDateTime value = 0;
  if (!TryStrToDateTime(s, value, fs)) RaiseConvert("'%1' is not a valid date and time", s);
  return value;
}

}  // namespace rtl
