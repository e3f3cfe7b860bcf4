#pragma once

#include <QString>

// The SQL dialect the system writes (Jet's) turned into PostgreSQL's.
namespace db::postgres {

// Collations resources/schema-postgres.sql creates: texts compare and sort without case
// over all of Unicode, with accents, in Portuguese order (nondeterministic), and the
// deterministic one LIKE needs, since PostgreSQL refuses LIKE on the other.
inline constexpr const char* kNoCaseCollation = "quorvel_nocase";
inline constexpr const char* kLikeCollation = "quorvel_like";

// Translates one statement:
//  - a text literal in double quotes ("ANA", with "" for one quote inside) becomes a
//    single-quoted literal with its single quotes doubled, so a quote inside can never end
//    it; literals are set apart by a blank so no E'...' escape form can arise;
//  - TRUE and FALSE become -1 and 0, as yes/no columns hold them;
//  - "a LIKE b" becomes "a COLLATE quorvel_like ILIKE b ESCAPE ''": without case, and a
//    backslash in b is an ordinary character, as in Jet;
//  - [name] and `name` become "name" in lower case: the tables are created with unquoted
//    names, which PostgreSQL folds to lower case, and Jet's names ignore case;
//  - each ? marker outside literals becomes $1, $2, ... in order;
//  - -- and /* are split, since Jet has no comments and nothing may hide the rest;
//  - RIGHT JOIN, single-quoted literals and everything else pass unchanged.
// An unterminated literal or name raises EDatabaseError.
QString ToPostgres(const QString& jetSql);

// A statement already in PostgreSQL's dialect with each ? outside quotes turned into $1,
// $2, ...: the form the data sets write their own statements in. Idempotent on the
// output of ToPostgres, which has no bare ? left.
QString NumberMarkers(const QString& sql);

// A name quoted for PostgreSQL, folded to lower case as the unquoted names of the schema.
QString QuoteName(const QString& name);

}  // namespace db::postgres
