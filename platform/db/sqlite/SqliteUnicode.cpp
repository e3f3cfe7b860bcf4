/*
 * Gives SQLite connections a case-insensitive collation and LIKE that fold every Unicode letter,
 * not only ASCII. RegisterUnicodeText installs CollateNoCase under kUnicodeNoCase and LikeFunction
 * as like() with two and with three arguments. Both decode SQLite's UTF-8 bytes into QString.
 * LikeNoCase case-folds the text and the pattern, parses the pattern into items and matches them
 * with a scan that falls back to the last "%".
 */
#include "platform/db/sqlite/SqliteUnicode.h"

#include <cstdint>
#include <vector>

#include "platform/db/sqlite/SqliteSupport.h"
#include "platform/rtl/TextCollation.h"

namespace db::sqlite {

namespace {

QString FromUtf8(const void* data, int bytes) {
  return QString::fromUtf8(static_cast<const char*>(data), bytes);
}

QString ArgumentText(sqlite3_value* value) {
  return FromUtf8(sqlite3_value_text(value), sqlite3_value_bytes(value));
}

// The context pointer is unused; the order comes from rtl::CompareTextNoCase.
int CollateNoCase(void*, int aBytes, const void* a, int bBytes, const void* b) {
  return rtl::CompareTextNoCase(FromUtf8(a, aBytes), FromUtf8(b, bBytes));
}

// like(pattern, text [, escape]), as SQLite calls it for "text LIKE pattern".
void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  // A NULL in any argument makes the result NULL.
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(context);
  QChar escape;
  if (argc == 3) {
    const QString e = ArgumentText(argv[2]);
    if (e.size() != 1)
      return sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
    escape = e[0];
  }
  // SQLite passes the pattern first, so argv[1] is the text being tested.
  sqlite3_result_int(context, LikeNoCase(ArgumentText(argv[1]), ArgumentText(argv[0]), escape) ? 1 : 0);
}

struct PatternItem {
  enum Kind { Any, One, Literal } kind;
  QChar c;
};

std::vector<PatternItem> ParsePattern(const QString& pattern, QChar escape) {
  std::vector<PatternItem> items;
  for (qsizetype p = 0; p < pattern.size(); ++p) {
    const QChar c = pattern[p];
    // With escape '\', "5\%" gives Literal '5' and Literal '%'. An escape as the last character is
    // handled like any other character.
    if (!escape.isNull() && c == escape && p + 1 < pattern.size())
      items.push_back({PatternItem::Literal, pattern[++p]});
    else if (c == QLatin1Char('%'))
      items.push_back({PatternItem::Any, c});
    else if (c == QLatin1Char('_'))
      items.push_back({PatternItem::One, c});
    else
      items.push_back({PatternItem::Literal, c});
  }
  return items;
}

// Greedy match that returns to the last "%" on a mismatch: linear in practice, never
// exponential however many "%" the pattern holds.
bool Matches(const QString& text, const std::vector<PatternItem>& items) {
  // starP is SIZE_MAX until a "%" has been seen.
  size_t p = 0, starP = SIZE_MAX;
  qsizetype t = 0, starT = 0;
  while (t < text.size()) {
    if (p < items.size() && items[p].kind == PatternItem::Any) {
      starP = p++;
      starT = t;
    } else if (p < items.size() && (items[p].kind == PatternItem::One || items[p].c == text[t])) {
      ++p;
      ++t;
    } else if (starP != SIZE_MAX) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < items.size() && items[p].kind == PatternItem::Any) ++p;
  return p == items.size();
}

}  // namespace

// The escape is folded too, so it still equals its folded form in the pattern.
bool LikeNoCase(const QString& text, const QString& pattern, QChar escape) {
  return Matches(text.toCaseFolded(),
                 ParsePattern(pattern.toCaseFolded(), escape.isNull() ? escape : escape.toCaseFolded()));
}

// The first failed registration skips the rest and raises.
void RegisterUnicodeText(sqlite3* db) {
  int rc = sqlite3_create_collation_v2(db, kUnicodeNoCase, SQLITE_UTF8, nullptr, &CollateNoCase, nullptr);
  // SQLite's like() would fold ASCII only; ours replaces it on this connection.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "like", 2, flags, nullptr, &LikeFunction, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "like", 3, flags, nullptr, &LikeFunction, nullptr, nullptr);
  if (rc != SQLITE_OK) Raise(db, rc);
}

}  // namespace db::sqlite
