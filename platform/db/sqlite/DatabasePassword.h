#pragma once

#include <QString>

struct sqlite3;

// The database password is an ACCESS CHECK, NOT ENCRYPTION: the file itself stays
// readable by any SQLite tool. The file keeps a salted PBKDF2-HMAC-SHA256 verifier of
// the password in the provider's own table __quorvel_provider; the connection compares
// the given password against it (in constant time) and refuses a mismatch. A database
// without a verifier opens only with an empty password.
namespace db {

inline constexpr int kDefaultPasswordIterations = 120000;

// For the administration tool (the application never calls it): sets, changes or, with
// an empty newPassword, removes the verifier of the database at path. currentPassword
// must match what the file accepts now. Raises EDatabaseError.
void SetDatabasePassword(const QString& path, const QString& currentPassword, const QString& newPassword,
                         int iterations = kDefaultPasswordIterations);

// True when the open database accepts password.
bool CheckDatabasePassword(sqlite3* db, const QString& password);

// Starts deriving password against the verifier of the database at path on a worker
// thread, so that start-up paints its windows meanwhile. The next CheckDatabasePassword
// given the same password, salt and iterations takes the derived key instead of deriving
// it again; the check itself (verifier read by the connection, constant-time compare)
// and its cost to an attacker stay the same. When the worker cannot read the file, the
// connect derives on its own and reports what is wrong.
void PrepareDatabasePasswordCheck(const QString& path, const QString& password);

}  // namespace db
