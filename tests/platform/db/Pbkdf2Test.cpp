#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "platform/db/Pbkdf2.h"
#include "platform/rtl/Exceptions.h"

namespace {

QByteArray OpenSsl(const QByteArray& password, const QByteArray& salt, int iterations) {
  QByteArray out(32, '\0');
  PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                    iterations, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

// Files already hold verifiers made by OpenSSL's call: every key length around the HMAC
// block (64 bytes, longer keys are hashed first) and iteration counts must give its bytes.
TEST(Pbkdf2Test, GivesTheBytesOfOpenSsl) {
  const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
  const QByteArray passwords[] = {
      QByteArray(),        QByteArray("a"),     QStringLiteral("senha forte ção").toUtf8(),
      QByteArray(63, 'x'), QByteArray(64, 'y'), QByteArray(65, 'z'),
      QByteArray(200, 'w')};
  for (const QByteArray& password : passwords)
    for (int iterations : {1, 2, 3, 1000})
      EXPECT_EQ(db::Pbkdf2HmacSha256(password, salt, iterations).toHex(),
                OpenSsl(password, salt, iterations).toHex())
          << password.size() << " bytes, " << iterations << " iterations";
  EXPECT_EQ(db::Pbkdf2HmacSha256("s3gredo", QByteArray(), 5).toHex(),
            OpenSsl("s3gredo", QByteArray(), 5).toHex());
}

TEST(Pbkdf2Test, KnownVectorAndBadIterations) {
  // RFC 7914, section 11: P = "passwd", S = "salt", c = 1 (the first 32 bytes).
  EXPECT_EQ(db::Pbkdf2HmacSha256("passwd", "salt", 1).toHex(),
            QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
  EXPECT_THROW(db::Pbkdf2HmacSha256("x", "salt", 0), EDatabaseError);
}

}  // namespace
