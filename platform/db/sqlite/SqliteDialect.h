#pragma once

#include <QString>

namespace db::sqlite {

// Translates one statement of the system's (Jet) dialect into SQLite's:
//  - the literals as db::jet::TranslateLiterals gives them, a compared text literal
//    with COLLATE UNICODE_NOCASE;
//  - "a RIGHT JOIN b ON c" becomes "b LEFT JOIN a ON c" (nested joins too), the same
//    rows, which SQLite can look up by key instead of scanning b once per row of a; a
//    select list with a bare * keeps its RIGHT JOIN, since the swap would reorder *;
//  - each term of the top-level ORDER BY sorts text with COLLATE UNICODE_NOCASE.
// An unterminated literal or identifier raises EDatabaseError.
QString ToSqlite(const QString& jetSql);

}  // namespace db::sqlite
