#pragma once

// Internal to platform/db: text comparison without case over all of Unicode.

#include <sqlite3.h>

#include <QString>

namespace db::sqlite {

// The collation the dialect puts on text comparisons and orderings. It lives only on our
// connections: the file's schema keeps SQLite's own NOCASE, so the standard tool still
// reads it and its indexes stay valid.
inline constexpr const char* kUnicodeNoCase = "UNICODE_NOCASE";

// Registers that collation and a LIKE that folds every letter ("antônia" matches
// "ANTÔNIA"), in place of SQLite's, which folds ASCII only. Raises on failure.
void RegisterUnicodeText(sqlite3* db);

// LIKE with "%" and "_" (and an optional escape character), case folded.
bool LikeNoCase(const QString& text, const QString& pattern, QChar escape = QChar());

}  // namespace db::sqlite
