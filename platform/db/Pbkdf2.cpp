#include "platform/db/Pbkdf2.h"

// The one-block SHA-256 calls are the point here; OpenSSL 3 marks them deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

#include "platform/rtl/Exceptions.h"

namespace db {

namespace {

constexpr int kBlock = SHA256_CBLOCK;
constexpr int kDigest = SHA256_DIGEST_LENGTH;

// The state after hashing the key xor pad, so that each HMAC starts from a copy.
SHA256_CTX Keyed(const unsigned char* key, size_t keyLength, unsigned char pad) {
  unsigned char block[kBlock];
  std::memset(block, pad, kBlock);
  for (size_t i = 0; i < keyLength; ++i) block[i] ^= key[i];
  SHA256_CTX ctx;
  SHA256_Init(&ctx);
  SHA256_Update(&ctx, block, kBlock);
  OPENSSL_cleanse(block, kBlock);
  return ctx;
}

void Hmac(const SHA256_CTX& inner, const SHA256_CTX& outer, const unsigned char* data, size_t length,
          unsigned char* out) {
  SHA256_CTX ctx = inner;
  SHA256_Update(&ctx, data, length);
  SHA256_Final(out, &ctx);
  ctx = outer;
  SHA256_Update(&ctx, out, kDigest);
  SHA256_Final(out, &ctx);
  OPENSSL_cleanse(&ctx, sizeof ctx);
}

// A block holding a digest after a keyed block: the digest's place left for it, then the
// padding and the message length in bits, (64 + 32) * 8.
void PadDigestBlock(unsigned char* block) {
  block[kDigest] = 0x80;
  constexpr unsigned bits = (kBlock + kDigest) * 8;
  block[kBlock - 2] = static_cast<unsigned char>(bits >> 8);
  block[kBlock - 1] = static_cast<unsigned char>(bits & 0xff);
}

// The state's words, big-endian: the digest of the block just compressed.
void StoreDigest(const SHA256_CTX& ctx, unsigned char* out) {
  for (int w = 0; w < 8; ++w) {
    out[4 * w] = static_cast<unsigned char>(ctx.h[w] >> 24);
    out[4 * w + 1] = static_cast<unsigned char>(ctx.h[w] >> 16);
    out[4 * w + 2] = static_cast<unsigned char>(ctx.h[w] >> 8);
    out[4 * w + 3] = static_cast<unsigned char>(ctx.h[w]);
  }
}

}  // namespace

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations) {
  if (iterations < 1) throw EDatabaseError(QStringLiteral("Número de iterações inválido para a senha."));
  // A key longer than a block is replaced by its digest.
  unsigned char hashedKey[kDigest];
  const unsigned char* key = reinterpret_cast<const unsigned char*>(password.constData());
  size_t keyLength = static_cast<size_t>(password.size());
  if (keyLength > kBlock) {
    SHA256(key, keyLength, hashedKey);
    key = hashedKey;
    keyLength = kDigest;
  }
  const SHA256_CTX inner = Keyed(key, keyLength, 0x36);
  const SHA256_CTX outer = Keyed(key, keyLength, 0x5c);
  OPENSSL_cleanse(hashedKey, kDigest);

  // One output block: U1 = HMAC(salt || 00000001), Ui = HMAC(Ui-1), T = U1 ^ ... ^ Uc.
  QByteArray first = salt;
  first.append("\x00\x00\x00\x01", 4);
  unsigned char u[kDigest];
  Hmac(inner, outer, reinterpret_cast<const unsigned char*>(first.constData()),
       static_cast<size_t>(first.size()), u);
  QByteArray result(reinterpret_cast<const char*>(u), kDigest);
  auto* t = reinterpret_cast<unsigned char*>(result.data());
  // Every later message is one digest long, so each hash is a single padded block: the
  // compression alone on prepared blocks, without the update/final bookkeeping, gives the
  // same hashes a tenth faster (the start-up waits for them).
  unsigned char innerBlock[kBlock] = {};
  unsigned char outerBlock[kBlock] = {};
  PadDigestBlock(innerBlock);
  PadDigestBlock(outerBlock);
  std::memcpy(innerBlock, u, kDigest);
  SHA256_CTX ctx;
  for (int i = 1; i < iterations; ++i) {
    ctx = inner;
    SHA256_Transform(&ctx, innerBlock);
    StoreDigest(ctx, outerBlock);
    ctx = outer;
    SHA256_Transform(&ctx, outerBlock);
    StoreDigest(ctx, innerBlock);
    for (int b = 0; b < kDigest; ++b) t[b] ^= innerBlock[b];
  }
  OPENSSL_cleanse(&ctx, sizeof ctx);
  OPENSSL_cleanse(innerBlock, kBlock);
  OPENSSL_cleanse(outerBlock, kBlock);
  OPENSSL_cleanse(u, kDigest);
  return result;
}

}  // namespace db
