/*
 * Converts numbers to and from text. For output, doubles and Currency values become a Decimal, a
 * sign with a digit string and a point position. That Decimal is rounded on its decimal digits and
 * written either in general form or through a pattern of up to three sections, so rounding follows
 * the pattern's decimal places rather than binary arithmetic. For input, ScanNumber splits text
 * into sign, digits, point position and exponent, which are then either rebuilt in C syntax for
 * std::from_chars or assembled into Currency's raw integer. The typed variants first remove
 * thousands separators that group correctly.
 */
#include "platform/rtl/NumberText.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/rtl/TextScan.h"

namespace rtl {

using detail::IsAsciiDigit;
using detail::IsBlank;
using detail::IsQuote;
using detail::RaiseConvert;
using detail::SkipBlanks;

namespace {

// ---------------------------------------------------------------------------------------
// A decimal number as digits: value = 0.d1d2d3... * 10^pointPos. Formatting works on it so
// that currency stays exact and doubles round on their decimal value.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  // Can be negative or exceed the digit count: 0.005 is "5" with -2, and 1200 is "12" with 4.
  int pointPos = 0;    // digits before the decimal point

  bool IsZero() const { return digits.empty(); }

  // Zeros at either end do not change the value once pointPos is moved: "00120" with 5 becomes
  // "12" with 3, still 120; all zeros become the empty zero.
  void Normalize() {
    size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) {
      digits.clear();
      pointPos = 0;
      return;
    }
    digits.erase(0, lead);
    pointPos -= static_cast<int>(lead);
    digits.erase(digits.find_last_not_of('0') + 1);
  }

  // Keeps at most `decimals` digits after the point, halves away from zero.
  void RoundToDecimals(int decimals) {
    // keep counts the digits that stay. 2.345 to two decimals has keep 3 and next digit 5, so
    // "234" becomes "235", which is 2.35.
    const long keep = static_cast<long>(pointPos) + decimals;
    if (keep >= static_cast<long>(digits.size())) return;
    // The first digit lies more than one place past the last kept one, so the value is below half
    // a unit and becomes zero; the sign flag stays, and FormatDecimal drops the minus for zero.
    if (keep < 0) {
      digits.clear();
      pointPos = 0;
      return;
    }
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      long i = keep - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++pointPos;
      } else {
        ++digits[static_cast<size_t>(i)];
      }
    }
    Normalize();
  }

  // Keeps at most `count` significant digits, halves away from zero.
  void RoundToSignificant(int count) { RoundToDecimals(count - pointPos); }

  // Zero-filled when the digits end before the point and empty when pointPos is not positive: "12"
  // with 4 gives "1200".
  std::string IntegerDigits() const {
    std::string out;
    for (int i = 0; i < pointPos; ++i)
      out += i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
    return out;
  }

  // Digits after the point up to `count` of them, zero-filled.
  std::string FractionDigits(int count) const {
    // A negative pointPos yields leading zeros: 0.005 with three gives "005".
    std::string out;
    for (int i = 0; i < count; ++i) {
      const int index = pointPos + i;
      out += index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(index)] : '0';
    }
    return out;
  }

  // All digits after the point, without trailing zeros.
  std::string SignificantFraction() const {
    const int count = static_cast<int>(digits.size()) - pointPos;
    return count > 0 ? FractionDigits(count) : std::string();
  }
};

// Parses text of the form [-]d[.ddd][e[+-]dd], as std::to_chars writes it.
Decimal DecimalFromChars(const char* p, const char* end) {
  // "1.25e+02" gives digits "125" with pointPos 1 + 2 = 3, which is 125.
  Decimal d;
  if (p < end && *p == '-') {
    d.negative = true;
    ++p;
  }
  bool point = false;
  int exponent = 0;
  for (; p < end; ++p) {
    if (*p == '.') {
      point = true;
    } else if (*p == 'e' || *p == 'E') {
      // std::from_chars takes no leading "+", so it is stepped over; a "-" is read as part of the
      // number.
      std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, exponent);
      break;
    } else {
      d.digits += *p;
      if (!point) ++d.pointPos;
    }
  }
  d.pointPos += exponent;
  d.Normalize();
  return d;
}

// The shortest decimal that reads back as the same double: what the user typed.
Decimal DecimalFromDouble(double value) {
  char buffer[64];
  // Scientific with no precision is the shortest text that reads back as the same double, so 0.1
  // becomes "1e-01" rather than its long binary expansion.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return DecimalFromChars(buffer, result.ptr);
}

// The double's exact binary value, correctly rounded to 15 significant digits.
Decimal DecimalFromDouble15(double value) {
  // to_chars, not printf: the C library's numeric locale must never reach these digits.
  char buffer[64];
  // Precision 14 after the first digit gives 15 significant digits, so 0.1 + 0.2 becomes 0.3
  // instead of 0.30000000000000004.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  return DecimalFromChars(buffer, result.ptr);
}

Decimal DecimalFromCurrency(Currency value) {
  Decimal d;
  const int64_t raw = value.Raw();
  d.negative = raw < 0;
  // Negated as unsigned, so the most negative raw value does not overflow.
  const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  d.digits = std::to_string(magnitude);
  // The raw value counts ten-thousandths: raw 12345 gives "12345" with pointPos 1, which is
  // 1.2345.
  d.pointPos = static_cast<int>(d.digits.size()) - 4;
  d.Normalize();
  return d;
}

QString Latin(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString NonFinite(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// General format: plain or scientific, no trailing zeros.
QString GeneralText(Decimal d, const TFormatSettings& fs) {
  if (d.IsZero()) return QStringLiteral("0");
  QString out = d.negative ? QStringLiteral("-") : QString();
  // Plain form holds for a leading digit from 10^-5 to 10^14: 0.00012 prints plainly, while
  // 0.000001 prints as "1E-6" and 1e15 as "1E15".
  const int exponent = d.pointPos - 1;  // of the first digit
  if (exponent < 15 && exponent >= -5) {
    const std::string integer = d.IntegerDigits();
    out += integer.empty() ? QStringLiteral("0") : Latin(integer);
    const std::string fraction = d.SignificantFraction();
    if (!fraction.empty()) out += fs.DecimalSeparator + Latin(fraction);
    return out;
  }
  // Scientific form, as "1.5E20" for 1.5e20, with no plus sign or padding in the exponent.
  out += QLatin1Char(d.digits[0]);
  if (d.digits.size() > 1) out += fs.DecimalSeparator + Latin(d.digits.substr(1));
  out += QLatin1Char('E') + QString::number(exponent);
  return out;
}

// -1 marks a character that is not a hex digit.
int HexValue(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// ---------------------------------------------------------------------------------------
// Number text in the pattern language: [-]digits[.digits][E[+-]digits], with the locale's
// decimal separator; blanks allowed around.
struct ScannedNumber {
  bool negative = false;
  std::string mantissa;  // digits, point removed
  int pointPos = 0;      // digits before the point
  // Accumulation stops growing at 100000, so a huge typed exponent cannot overflow and still reads
  // as out of range.
  long exponent = 0;
};

// Digits may stand on either side of the separator alone, so "5", ".5" and "5." pass but "." does
// not. An "E" needs at least one digit, and only blanks may follow.
bool ScanNumber(const QString& s, const TFormatSettings& fs, ScannedNumber& out) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && IsBlank(s[i])) ++i;
  if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
    out.negative = s[i++] == QLatin1Char('-');
  bool anyDigit = false;
  for (; i < n && IsAsciiDigit(s[i]); ++i, anyDigit = true) {
    out.mantissa += static_cast<char>(s[i].unicode());
    ++out.pointPos;
  }
  // Only the settings' decimal separator counts: under "," settings, "1.5" stops at the "." and
  // fails the final end check.
  if (i < n && s[i] == fs.DecimalSeparator) {
    for (++i; i < n && IsAsciiDigit(s[i]); ++i, anyDigit = true)
      out.mantissa += static_cast<char>(s[i].unicode());
  }
  if (!anyDigit) return false;
  if (i < n && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e'))) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
      negativeExponent = s[i++] == QLatin1Char('-');
    if (i >= n || !IsAsciiDigit(s[i])) return false;
    for (; i < n && IsAsciiDigit(s[i]); ++i)
      if (out.exponent < 100000) out.exponent = out.exponent * 10 + (s[i].unicode() - '0');
    if (negativeExponent) out.exponent = -out.exponent;
  }
  while (i < n && IsBlank(s[i])) ++i;
  return i == n;
}

// ---------------------------------------------------------------------------------------
// Number patterns.
struct PatternSection {
  QString text;
  int integerPlaceholders = 0;
  int minIntegerDigits = 0;
  int maxDecimals = 0;
  int minDecimals = 0;
  bool grouping = false;
  bool hasPlaceholders = false;
};

// Splits on ";" outside quotes and keeps the quotes in the text for later passes. There is always
// at least one section, and "0;;" gives three, two of them empty.
QStringList SplitSections(const QString& pattern) {
  QStringList sections{QString()};
  QChar quote;
  for (QChar c : pattern) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (IsQuote(c)) {
      quote = c;
    } else if (c == QLatin1Char(';')) {
      sections.append(QString());
      continue;
    }
    sections.last() += c;
  }
  return sections;
}

// Example: "#,##0.0#" has four integer placeholders with one required digit, grouping on, and at
// most two and at least one decimal.
PatternSection AnalyseSection(const QString& text) {
  PatternSection section;
  section.text = text;
  bool afterPoint = false;
  bool zeroSeen = false;
  int decimalPlaceholders = 0;
  QChar quote;
  for (QChar c : text) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (IsQuote(c)) {
      quote = c;
    } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      section.hasPlaceholders = true;
      if (afterPoint) {
        ++decimalPlaceholders;
        // minDecimals is the position of the last "0", so in "0.0#0" the "#" between zeros also
        // becomes required.
        if (c == QLatin1Char('0')) section.minDecimals = decimalPlaceholders;
      } else {
        ++section.integerPlaceholders;
        if (c == QLatin1Char('0')) zeroSeen = true;
        // Every integer placeholder from the first "0" on counts as required, so "#0#" requires
        // two digits.
        if (zeroSeen) ++section.minIntegerDigits;
      }
    } else if (c == QLatin1Char('.')) {
      afterPoint = true;
    } else if (c == QLatin1Char(',')) {
      // A comma anywhere outside quotes turns grouping on; its position is not used, and groups
      // are always of three.
      section.grouping = true;
    }
  }
  section.maxDecimals = decimalPlaceholders;
  return section;
}

// Lays the rounded number into the section: literals where they stand, integer digits
// beyond the placeholders at the first one, a separator only before printed decimals.
QString ApplySection(const PatternSection& section, const Decimal& number, bool withMinus,
                     const TFormatSettings& fs) {
  // Worked example: "#,##0.00" with 1234.5 gives integer "1234" and fraction "50". The first "#"
  // has fromRight 3, so it prints "1" and, since 3 is a multiple of three, a separator; the other
  // placeholders print "234", giving "1,234.50".
  std::string integer = number.IntegerDigits();
  if (static_cast<int>(integer.size()) < section.minIntegerDigits)
    integer.insert(0, static_cast<size_t>(section.minIntegerDigits) - integer.size(), '0');
  // Fraction zeros beyond minDecimals are dropped from the end, so "0.##" with 1.50 prints "1.5".
  std::string fraction = number.FractionDigits(section.maxDecimals);
  while (static_cast<int>(fraction.size()) > section.minDecimals && fraction.back() == '0')
    fraction.pop_back();

  QString out = withMinus ? QStringLiteral("-") : QString();
  const int length = static_cast<int>(integer.size());
  // fromRight counts positions from the units digit; a separator follows each digit whose position
  // is a nonzero multiple of three.
  auto emitIntegerDigit = [&](int fromRight) {
    out += QLatin1Char(integer[static_cast<size_t>(length - 1 - fromRight)]);
    if (section.grouping && fromRight > 0 && fromRight % 3 == 0) out += fs.ThousandSeparator;
  };
  auto emitLeadingDigits = [&](int placeholders) {
    for (int k = length - 1; k >= placeholders; --k) emitIntegerDigit(k);
  };

  int integerSeen = 0;
  int fractionSeen = 0;
  bool afterPoint = false;
  QChar quote;
  for (QChar c : section.text) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      else
        out += c;
      continue;
    }
    if (IsQuote(c)) {
      quote = c;
    } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !afterPoint) {
      // Digits beyond the placeholders all go out at the first one: "#0" with 1234 prints "12"
      // there, then "3" and "4".
      if (integerSeen == 0) emitLeadingDigits(section.integerPlaceholders);
      const int fromRight = section.integerPlaceholders - 1 - integerSeen++;
      // Placeholders left of the number print nothing, so "###" with 5 prints "5"; "0"
      // placeholders were already covered by padding to minIntegerDigits.
      if (fromRight < length) emitIntegerDigit(fromRight);
    } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      if (fractionSeen < static_cast<int>(fraction.size()))
        out += QLatin1Char(fraction[static_cast<size_t>(fractionSeen)]);
      ++fractionSeen;
    } else if (c == QLatin1Char('.')) {
      if (afterPoint) continue;
      afterPoint = true;
      // Without integer placeholders, as in ".00", the integer digits go in front of the point.
      if (section.integerPlaceholders == 0) emitLeadingDigits(0);
      // The separator appears only before printed decimals, so "0.##" with 2 prints "2".
      if (!fraction.empty()) out += fs.DecimalSeparator;
    } else if (c != QLatin1Char(',')) {
      // Other characters print as they stand; commas only switch grouping on.
      out += c;
    }
  }
  return out;
}

// Sections are positive, negative and zero. A nonempty second section takes negatives without a
// minus, so "0;(0)" prints -5 as "(5)".
QString FormatDecimal(const QString& pattern, const Decimal& value, const TFormatSettings& fs) {
  const QStringList sections = SplitSections(pattern);
  auto section = [&](int index) -> const QString* {
    return index < sections.size() && !sections[index].isEmpty() ? &sections[index] : nullptr;
  };
  const QString* chosen = &sections[0];
  bool withMinus = value.negative;
  if (value.negative && section(1)) {
    chosen = section(1);
    withMinus = false;
  }
  PatternSection analysed = AnalyseSection(*chosen);
  Decimal rounded = value;
  rounded.RoundToDecimals(analysed.maxDecimals);
  // Zero is judged after rounding with the chosen section's decimals. So -0.04 under
  // "0.0;(0.0);'-'" takes the third section, which has no placeholders and prints "-".
  if (rounded.IsZero()) {
    withMinus = false;
    if (section(2)) {
      analysed = AnalyseSection(*section(2));
      rounded = value;
      rounded.RoundToDecimals(analysed.maxDecimals);
      rounded.negative = false;
    } else if (value.negative && chosen != &sections[0]) {
      analysed = AnalyseSection(sections[0]);
      rounded.RoundToDecimals(analysed.maxDecimals);
    }
  }
  // A section without placeholders prints only its literal text, whatever the value.
  if (!analysed.hasPlaceholders) return ApplySection(analysed, Decimal(), false, fs);
  return ApplySection(analysed, rounded, withMinus, fs);
}

}  // namespace

// --- Integers -----------------------------------------------------------------------------

bool TryStrToInt(const QString& s, int32_t& value) {
  // Accepts blanks before the sign, then decimal digits, or hexadecimal after "$", "x" or "0x";
  // nothing may follow the digits, trailing blanks included.
  qsizetype i = 0;
  const qsizetype n = s.size();
  SkipBlanks(s, i);
  bool negative = false;
  if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) negative = s[i++] == QLatin1Char('-');
  bool hex = false;
  if (i < n && s[i] == QLatin1Char('$')) {
    hex = true;
    ++i;
  } else if (i < n && (s[i] == QLatin1Char('x') || s[i] == QLatin1Char('X'))) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == QLatin1Char('0') &&
             (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  if (hex) {
    // At most eight hex digits, leading zeros counted, so the bits fit in 32 bits; "$FFFFFFFF"
    // gives -1, and so does "-$1".
    if (n - i > 8) return false;
    uint32_t bits = 0;
    for (; i < n; ++i) {
      const int digit = HexValue(s[i]);
      if (digit < 0) return false;
      bits = bits << 4 | static_cast<uint32_t>(digit);
    }
    if (negative) bits = 0 - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  int64_t magnitude = 0;
  for (; i < n; ++i) {
    if (!IsAsciiDigit(s[i])) return false;
    magnitude = magnitude * 10 + (s[i].unicode() - '0');
    // Checked at each digit so the int64 cannot overflow; 2147483648 passes here only for the
    // negative case.
    if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  const int64_t result = negative ? -magnitude : magnitude;
  // Only "-2147483648" may use the extra magnitude; the positive form is refused.
  if (result > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(result);
  return true;
}

int32_t StrToInt(const QString& s) {
  int32_t value = 0;
  if (!TryStrToInt(s, value)) RaiseConvert("'%1' is not a valid integer value", s);
  return value;
}

// --- Floating point and currency ------------------------------------------------------------

bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& fs) {
  ScannedNumber scanned;
  if (!ScanNumber(s, fs, scanned)) return false;
  // Rebuilt in C syntax so that the standard library does the correctly rounded reading.
  std::string text = scanned.negative ? "-" : "";
  text += scanned.mantissa.empty() ? "0" : scanned.mantissa;
  // The point becomes part of the exponent: "12.5E3" gives mantissa "125" and pointPos 2, so
  // "125e2", which is 12500.
  text += 'e' +
          std::to_string(scanned.exponent - (static_cast<long>(scanned.mantissa.size()) - scanned.pointPos));
  double result = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  // "1E-400" reads as zero and "1E400" fails; the sign of the typed exponent tells the two apart.
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero, overflow is not a number this system can hold.
    if (scanned.exponent > 0) return false;
    result = scanned.negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(result)) {
    return false;
  }
  value = result;
  return true;
}

double StrToFloat(const QString& s, const TFormatSettings& fs) {
  double value = 0;
  if (!TryStrToFloat(s, value, fs)) RaiseConvert("'%1' is not a valid floating point value", s);
  return value;
}

bool TryStrToCurr(const QString& s, Currency& value, const TFormatSettings& fs) {
  ScannedNumber scanned;
  if (!ScanNumber(s, fs, scanned)) return false;
  Decimal d;
  d.negative = scanned.negative;
  d.digits = scanned.mantissa;
  // The same digits become a Decimal with the exponent folded into pointPos, rounded half away
  // from zero to four decimals, the Currency scale.
  d.pointPos = scanned.pointPos + static_cast<int>(scanned.exponent);
  d.Normalize();
  d.RoundToDecimals(4);
  // At most 15 integer digits plus four decimals make 19 digits, which always fit in uint64, so
  // the loop below cannot overflow.
  if (d.pointPos > 15) return false;
  uint64_t magnitude = 0;
  for (char c : d.IntegerDigits() + d.FractionDigits(4))
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
  // A negative value may reach one more raw unit, the int64 minimum: -922337203685477.5808 is
  // accepted, but its positive form is not.
  const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (d.negative ? 1 : 0);
  if (magnitude > limit) return false;
  value =
      Currency::FromRaw(d.negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude));
  return true;
}

Currency StrToCurr(const QString& s, const TFormatSettings& fs) {
  Currency value;
  if (!TryStrToCurr(s, value, fs)) RaiseConvert("'%1' is not a valid floating point value", s);
  return value;
}

namespace {

// The text without its thousands separators when they group the integer digits in threes;
// false when a separator stands anywhere else.
bool Ungrouped(const QString& s, const TFormatSettings& fs, QString& out) {
  const QChar group = fs.ThousandSeparator;
  // When the group and decimal separators are the same character, or no group separator occurs,
  // the text passes on unchanged.
  if (group == fs.DecimalSeparator || !s.contains(group)) {
    out = s;
    return true;
  }
  qsizetype i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
  const qsizetype digitsStart = i;
  int run = 0;
  bool grouped = false;
  for (; i < s.size() && (IsAsciiDigit(s[i]) || s[i] == group); ++i) {
    if (s[i] != group) {
      ++run;
      continue;
    }
    // The first group has one to three digits, every later one exactly three.
    if (run == 0 || run > 3 || (grouped && run != 3)) return false;
    grouped = true;
    run = 0;
  }
  // The last group before the decimals must have three digits: "1,234.5" passes as "1234.5", while
  // "1,23" and "12,3456" fail.
  if (!grouped || run != 3) return false;
  if (s.indexOf(group, i) >= 0) return false;  // a separator among the decimals
  out = s.left(digitsStart) + s.mid(digitsStart, i - digitsStart).remove(group) + s.mid(i);
  return true;
}

}  // namespace

// Ungrouping runs first, so "1,234.5" reads as 1234.5 with "," as the group separator, where
// TryStrToFloat alone refuses it.
bool TryTypedToFloat(const QString& s, double& value, const TFormatSettings& fs) {
  QString plain;
  return Ungrouped(s, fs, plain) && TryStrToFloat(plain, value, fs);
}

bool TryTypedToCurr(const QString& s, Currency& value, const TFormatSettings& fs) {
  QString plain;
  return Ungrouped(s, fs, plain) && TryStrToCurr(plain, value, fs);
}

bool TryTypedToInt(const QString& s, int32_t& value, const TFormatSettings& fs) {
  QString plain;
  return Ungrouped(s, fs, plain) && TryStrToInt(plain, value);
}

// Non-finite values print as "NAN", "INF" or "-INF"; others use 15 significant digits in general
// form.
QString FloatToStr(double value, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return NonFinite(value);
  return GeneralText(DecimalFromDouble15(value), fs);
}

// Currency digits are exact, so 1.2345 prints with all four decimals.
QString CurrToStr(Currency value, const TFormatSettings& fs) {
  return GeneralText(DecimalFromCurrency(value), fs);
}

QString FormatFloat(const QString& pattern, double value, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (pattern.isEmpty()) return FloatToStr(value, fs);
  // Pattern formatting starts from the shortest round-trip decimal, so 2.675 with "0.00" prints
  // "2.68" although the double lies just below 2.675.
  return FormatDecimal(pattern, DecimalFromDouble(value), fs);
}

QString FormatCurr(const QString& pattern, Currency value, const TFormatSettings& fs) {
  // Pattern rounding works on the stored ten-thousandths exactly.
  if (pattern.isEmpty()) return CurrToStr(value, fs);
  return FormatDecimal(pattern, DecimalFromCurrency(value), fs);
}

// Throws for NaN, infinities and magnitudes from 2^63 up, the int64 minimum included.
int64_t RoundHalfEven(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9223372036854775808.0)
    throw EConvertError(QStringLiteral("Invalid floating point operation"));
  double whole = std::floor(value);
  const double rest = value - whole;
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while -2.5, with floor -3 and rest
  // 0.5, gives -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<int64_t>(whole);
}

}  // namespace rtl
