/*
 * Trims and upper-cases text and lays raw values into classic edit masks. FormatMaskText first
 * splits the mask with MaskFields into a layout, a save flag and a blank character. It then walks
 * the layout once. Each placeholder that IsMaskPlaceholder accepts takes the next character of
 * value, and literals are emitted between them.
 */
#include "platform/rtl/SysUtils.h"

#include <QStringList>

namespace rtl {

namespace {

// Returns the third field's first character, or a space when the mask has fewer than three fields
// or an empty third one.
QChar MaskBlank(const QStringList& fields) {
  return fields.size() > 2 && !fields[2].isEmpty() ? fields[2].at(0) : QLatin1Char(' ');
}

// Splits "mask;save;blank" on the semicolons that are not escaped.
QStringList MaskFields(const QString& mask) {
  // Starts with one empty field so text before the first semicolon always lands in fields[0]. At
  // most three fields are made, so semicolons after the second one stay in the blank field.
  QStringList fields{QString()};
  for (qsizetype i = 0; i < mask.size(); ++i) {
    // Escapes are honoured only in the layout. The backslash and its character are copied
    // together, so an escaped semicolon stays in the layout and FormatMaskText still sees the
    // backslash.
    if (mask[i] == QLatin1Char('\\') && i + 1 < mask.size() && fields.size() == 1) {
      fields.last() += mask[i];
      fields.last() += mask[++i];
    } else if (mask[i] == QLatin1Char(';') && fields.size() < 3) {
      fields.append(QString());
    } else {
      fields.last() += mask[i];
    }
  }
  return fields;
}

bool IsMaskPlaceholder(QChar c) {
  switch (c.unicode()) {
    case '0':
    case '9':
    case '#':
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
      return true;
    default:
      return false;
  }
}

}  // namespace

// --- Trimming and case ------------------------------------------------------------------

QString Trim(const QString& s) {
  qsizetype first = 0;
  qsizetype last = s.size();
  while (first < last && s[first].unicode() <= 0x20) ++first;
  while (last > first && s[last - 1].unicode() <= 0x20) --last;
  return s.mid(first, last - first);
}

QString UpperCaseAscii(const QString& s) {
  QString out = s;
  for (QChar& c : out)
    if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 'a' + 'A');
  return out;
}

QString AnsiUpperCase(const QString& s) {
  return s.toUpper();
}

// --- Edit masks ----------------------------------------------------------------------------------

QString FormatMaskText(const QString& mask, const QString& value) {
  const QStringList fields = MaskFields(mask);
  const QString& layout = fields[0];
  // Literals are expected in value unless the second field is exactly "0". Example: mask "\(00\)
  // 0000\-0000;0;" with value "1134567890" gives "(11) 3456-7890". With only "11345" it gives
  // "(11) 345 -    ", blanks filling the missing places.
  const bool literalsInValue = fields.size() < 2 || fields[1].isEmpty() || fields[1] != QLatin1String("0");
  const QChar blank = MaskBlank(fields);
  enum class Case { Keep, Upper, Lower } letterCase = Case::Keep;

  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < layout.size(); ++i) {
    const QChar c = layout[i];
    if (c == QLatin1Char('\\') && i + 1 < layout.size()) {
      const QChar literal = layout[++i];
      // When literals are part of value, a matching character is consumed so the next placeholder
      // does not take it again. A character that does not match is left for that placeholder.
      if (literalsInValue && next < value.size() && value[next] == literal) ++next;
      out += literal;
    } else if (c == QLatin1Char('<') && i + 1 < layout.size() && layout[i + 1] == QLatin1Char('>')) {
      letterCase = Case::Keep;
      ++i;
    } else if (c == QLatin1Char('>')) {
      letterCase = Case::Upper;
    } else if (c == QLatin1Char('<')) {
      letterCase = Case::Lower;
    } else if (c == QLatin1Char('!')) {
      continue;  // only changes how an edit box trims; no effect on the text
    } else if (IsMaskPlaceholder(c)) {
      if (next >= value.size()) {
        out += blank;
        continue;
      }
      const QChar taken = value[next++];
      out += letterCase == Case::Upper   ? taken.toUpper()
             : letterCase == Case::Lower ? taken.toLower()
                                         : taken;
    } else {
      if (literalsInValue && next < value.size() && value[next] == c) ++next;
      out += c;
    }
  }
  // Characters of value left over after the layout are kept rather than dropped.
  out += value.mid(next);
  return out;
}

}  // namespace rtl
