/*
 * Seals a short text under a key file in a temporary folder, then checks when the seal opens again
 * and when it is refused. Each case builds its own Sealed, so it can damage the seal or the key
 * file without touching another case. Sealing is awaited, while opening returns its result
 * directly.
 */
#include "platform/linux/aes_gcm_protector.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using platform::AesGcmProtector;
using testing_support::await;

namespace {

struct Sealed {
  QTemporaryDir dir;
  // Reads dir, so it must stay declared after it: members are initialized in declaration order.
  QString keyPath = dir.path() + QStringLiteral("/secret.key");
  QByteArray sealed;
  Sealed() { sealed = await(AesGcmProtector(keyPath).protect("the secret")).value(); }
};

}  // namespace

TEST(AesGcmProtector, SealsUnderAPrivateKeyFileAndOpensAgain) {
  Sealed s;
  EXPECT_FALSE(s.sealed.contains("the secret"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(s.keyPath).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(AesGcmProtector(s.keyPath).unprotect(s.sealed), QByteArray("the secret")) << "a new instance reads the key";
  EXPECT_NE(await(AesGcmProtector(s.keyPath).protect("the secret")), s.sealed) << "every seal has its own nonce";
}

TEST(AesGcmProtector, RefusesDamagedForgedOrForeignSeals) {
  Sealed s;
  for (qsizetype at : {qsizetype(0), qsizetype(5), s.sealed.size() / 2, s.sealed.size() - 1}) {
    QByteArray damaged = s.sealed;
    // Flipping the lowest bit always changes the byte, 0x41 to 0x40 for example, and keeps the
    // length.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    EXPECT_FALSE(AesGcmProtector(s.keyPath).unprotect(damaged)) << "byte " << at;
  }
  EXPECT_FALSE(AesGcmProtector(s.keyPath).unprotect(s.sealed.left(10)));
  EXPECT_FALSE(AesGcmProtector(s.keyPath).unprotect({}));

  Sealed other;
  EXPECT_FALSE(AesGcmProtector(other.keyPath).unprotect(s.sealed)) << "another key";
}

TEST(AesGcmProtector, AMissingOrExposedKeyOpensNothing) {
  {
    Sealed s;
    ASSERT_TRUE(QFile::remove(s.keyPath));
    EXPECT_FALSE(AesGcmProtector(s.keyPath).unprotect(s.sealed));
  }
  {
    Sealed s;
    // Only the mode changes, so the key bytes still match the seal.
    ASSERT_EQ(::chmod(QFile::encodeName(s.keyPath).constData(), 0644), 0);
    EXPECT_FALSE(AesGcmProtector(s.keyPath).unprotect(s.sealed)) << "a key others may read is not trusted";
  }
}
