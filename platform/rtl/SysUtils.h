#pragma once

#include <QString>

#include "platform/rtl/DateText.h"
#include "platform/rtl/NumberText.h"

// Text and number conversions with the classic semantics the application relies on.
// Every routine that depends on the locale takes the settings, defaulting to the
// process-wide ones.
namespace rtl {

// --- Trimming and case --------------------------------------------------------
// Removes characters at or below U+0020 from both ends.
QString Trim(const QString& s);
// Upper-cases only the ASCII letters a to z.
QString UpperCaseAscii(const QString& s);
// Upper-cases with the operating system's rules (accented letters included).
QString AnsiUpperCase(const QString& s);

// --- Edit masks ------------------------------------------------------------------------
// Lays value into an edit mask of the classic mask language ("\(00\) 0000\-0000;0;"):
// "\" makes the next character literal, "0" (and "9", "#", "L", "l", "A", "a", "C", "c")
// takes the next character of value as it is, other characters are literals; with a
// ";0" second field, literals are not part of value. Missing characters become blanks
// (the mask's blank character, third field, default " "). Characters of value beyond
// the mask are appended unchanged.
QString FormatMaskText(const QString& mask, const QString& value);

}  // namespace rtl
