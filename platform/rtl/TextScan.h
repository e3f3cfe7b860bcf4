#pragma once

// Internal to platform/rtl: the character tests and errors the text conversions share.

#include <QChar>
#include <QString>

#include "platform/rtl/Exceptions.h"

namespace rtl::detail {

inline bool IsBlank(QChar c) {
  return c == QLatin1Char(' ');
}

inline bool IsAsciiDigit(QChar c) {
  return c.unicode() >= '0' && c.unicode() <= '9';
}

inline bool IsQuote(QChar c) {
  return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

inline void SkipBlanks(const QString& s, qsizetype& i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
}

[[noreturn]] inline void RaiseConvert(const char* format, const QString& text) {
  throw EConvertError(QString::fromLatin1(format).arg(text));
}

}  // namespace rtl::detail
