#pragma once

// Internal to platform/db: the ISO date-time text both engines write and read.

#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

namespace db::iso {

// count ASCII digits at `at`, as a number; false when any is missing or not a digit.
inline bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The digits of a fraction of a second from pos on, as milliseconds (further digits are
// read past and dropped); pos ends after them.
inline void FractionMilliseconds(std::string_view text, size_t& pos, int& ms) {
  int scale = 100;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, scale /= 10)
    ms += (text[pos] - '0') * scale;
}

// "yyyy-mm-dd hh:nn:ss.zzz"; without ".zzz" on a whole second unless always asked for.
inline std::string DateTimeText(TDateTime value, bool alwaysMilliseconds) {
  int y, mo, d, h, mi, s, ms;
  rtl::DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  std::string out;
  const auto append = [&out](int number, int width) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    if (number < 0) out += '-';
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
  };
  append(y, 4);
  out += '-';
  append(mo, 2);
  out += '-';
  append(d, 2);
  out += ' ';
  append(h, 2);
  out += ':';
  append(mi, 2);
  out += ':';
  append(s, 2);
  if (alwaysMilliseconds || ms != 0) {
    out += '.';
    append(ms, 3);
  }
  return out;
}

}  // namespace db::iso
