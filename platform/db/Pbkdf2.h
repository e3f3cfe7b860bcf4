#pragma once

#include <QByteArray>

namespace db {

// PBKDF2-HMAC-SHA256 with a 32-byte result (RFC 8018), as OpenSSL's PKCS5_PBKDF2_HMAC
// gives it, computed on the HMAC's inner and outer states prepared once: each iteration
// costs its two SHA-256 blocks and nothing else, where the generic call allocates and
// copies digest contexts every time. Same function, same iterations, same bytes.
QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations);

}  // namespace db
