#pragma once

#include <QString>
#include <cstdint>

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"

// Numbers to text and back with the classic semantics, never through the C library's
// locale: the separators come from the settings passed in, defaulting to the program's.
namespace rtl {

// --- Integers --------------------------------------------------------------------
// Leading blanks, optional sign, decimal digits, or hex after "$", "0x" or a lone "x"
// (either case, at most 8 hex digits); nothing may follow; decimal within 32 bits.
bool TryStrToInt(const QString& s, int32_t& value);
// Raises EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(const QString& s);

// --- Floating point and currency --------------------------------------------------
// Optional blanks and sign, digits with the locale's decimal separator, optional exponent;
// no grouping separators.
bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& fs = FormatSettings());
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& s, const TFormatSettings& fs = FormatSettings());
bool TryStrToCurr(const QString& s, Currency& value, const TFormatSettings& fs = FormatSettings());
Currency StrToCurr(const QString& s, const TFormatSettings& fs = FormatSettings());

// What an operator types: as TryStrToFloat/TryStrToCurr, and the locale's thousands
// separator may group the integer digits in threes ("1.234,56" in pt_BR, "1,234.56" in
// en_US). A separator anywhere else makes the text invalid rather than a smaller or
// larger number.
bool TryTypedToFloat(const QString& s, double& value, const TFormatSettings& fs = FormatSettings());
bool TryTypedToCurr(const QString& s, Currency& value, const TFormatSettings& fs = FormatSettings());
bool TryTypedToInt(const QString& s, int32_t& value, const TFormatSettings& fs = FormatSettings());

// General format: shortest text with at most 15 significant digits, plain notation while
// the integer part has at most 15 digits and the magnitude is at least 0.00001, scientific
// otherwise ("1E20", "1.5E-6"), with the locale's decimal separator.
QString FloatToStr(double value, const TFormatSettings& fs = FormatSettings());
QString CurrToStr(Currency value, const TFormatSettings& fs = FormatSettings());

// Number patterns: "0" required digit, "#" optional digit, the first "." the decimal
// place, a "," anywhere asks for thousands grouping, other characters literal; ";"
// separates positive;negative;zero sections. Output uses the locale's separators.
// Covers "00000", "#,##0.00", ",0.00", "0.00", "#.##0,00", "#0.0000".
QString FormatFloat(const QString& pattern, double value, const TFormatSettings& fs = FormatSettings());
// Exact for currency: no binary rounding on the way.
QString FormatCurr(const QString& pattern, Currency value, const TFormatSettings& fs = FormatSettings());

// Rounds half to even, as the classic Round does. Raises EConvertError
// "Invalid floating point operation" for NaN, infinities and values beyond 64 bits.
int64_t RoundHalfEven(double value);

}  // namespace rtl
