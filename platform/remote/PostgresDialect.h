#pragma once

#include <QString>

namespace remote {

// Rewrites a statement written for the remote server so that PostgreSQL runs it. Only one
// thing differs: the server took a double-quoted run as text, PostgreSQL as a name, so
// "a""b" becomes 'a"b' and a single quote inside it is doubled. Three-part names stay as
// they are (PostgreSQL accepts the catalog of the database it is connected to).
// Single-quoted literals and comments are copied untouched; an unterminated literal stays
// unterminated, so that the server refuses it instead of guessing.
// The connection must keep standard_conforming_strings on, so that a backslash inside a
// single-quoted literal is an ordinary character.
QString TranslateForPostgres(const QString& sql);

}  // namespace remote
