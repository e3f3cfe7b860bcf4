#pragma once

// Internal to platform/db: the digit runs of the ISO date-time text both engines read.

#include <string_view>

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

}  // namespace db::iso
