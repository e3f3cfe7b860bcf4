#pragma once

#include <QString>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

// Dates and times to text and back in the classic pattern language, with the separators
// of the settings passed in, defaulting to the program's.
namespace rtl {

// --- Date and time ------------------------------------------------------------------
// Patterns: d dd m mm yyyy yy h hh n nn s ss z zzz, "/" the date separator, ":" the time
// separator, quoted text literal. "mm" after "h" means minutes, as classically.
// Also "c" (as DateTimeToStr), "ddddd" (short date), "t"/"tt" (long time) and
// "ampm", "am/pm", "a/p" (twelve-hour clock). An empty pattern reads as "c".
QString FormatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& fs = FormatSettings());
// Short date, a blank, long time; the time is left out at exactly midnight.
QString DateTimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
QString DateToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
// Hours, minutes and optional seconds with the locale's time separator; milliseconds
// after the decimal separator and a trailing AM/PM are accepted too.
bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& fs = FormatSettings());
// Raises EConvertError "'%s' is not a valid time".
TDateTime StrToTime(const QString& s, const TFormatSettings& fs = FormatSettings());
// Parses the short date format, optionally followed by a time.
bool TryStrToDateTime(const QString& s, TDateTime& value, const TFormatSettings& fs = FormatSettings());
// Raises EConvertError "'%s' is not a valid date and time".
TDateTime StrToDateTime(const QString& s, const TFormatSettings& fs = FormatSettings());
// The short date alone; two-digit years fall within fifty years of today, a missing year
// is the current one.
bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& fs = FormatSettings());
// Raises EConvertError "'%s' is not a valid date".
TDateTime StrToDate(const QString& s, const TFormatSettings& fs = FormatSettings());
// The long time format.
QString TimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());

}  // namespace rtl
