/*
 * Pins AES text encryption to ciphertexts computed elsewhere and checks that decryption undoes it
 * or reports an error. Encryption goes from UTF-8 bytes through padded CBC blocks to Base64.
 * Decryption runs the other way, and the bad inputs break it at each stage: Base64 form, block
 * length, padding and UTF-8.
 */
#include "common/utils/tools/aes_utils.h"

#include <gtest/gtest.h>

namespace {

// Computed once with the default key and vector of the build settings:
//   printf '%s' "$text" | openssl enc -aes-128-cbc -base64 -A
//     -K a57eeb4ead8b999d2f59cf6c1dbe272a -iv 19ae61532f2335dde845feb042cd6d33
struct Vector {
  const char* plain;
  const char* cipher;
};
// The last text is 31 UTF-8 bytes, so one byte of padding fills two blocks: 32 bytes, or 44 Base64
// characters.
const Vector kVectors[] = {
    {"", "nJmjGdyxaB03L/Vvp3xTyA=="},
    {"hello", "d9D8OmKQ1WI8peYf9beJJQ=="},
    {"0123456789abcdef", "cy1A6FW9VXZcGR+/bWmnOR/v+i/6RqMXt/a0y7BBu8I="},
    {"你好，世界！Orvelle漫画", "fiQufmXQj/Scub5rKLKMpeLCAZYaYUEx5rj+9D+1n+s="},
};

TEST(AesUtils, EncryptsToTheKnownVectors) {
  for (const Vector& v : kVectors) {
    EXPECT_EQ(AesUtils::encrypt(QString::fromUtf8(v.plain)), QString::fromLatin1(v.cipher)) << v.plain;
  }
  // One block for the empty text, a whole block of padding after 16 bytes.
  EXPECT_EQ(AesUtils::encrypt(QString()).size(), 24);
  EXPECT_EQ(QByteArray::fromBase64(AesUtils::encrypt(QStringLiteral("0123456789abcdef")).toLatin1()).size(), 32);
  EXPECT_EQ(AesUtils::encrypt(QStringLiteral("x")), AesUtils::encrypt(QStringLiteral("x"))) << "fixed vector";
}

TEST(AesUtils, DecryptsTheKnownVectorsAndRoundTrips) {
  for (const Vector& v : kVectors) {
    const Result<QString> plain = AesUtils::decrypt(QString::fromLatin1(v.cipher));
    ASSERT_TRUE(plain.ok()) << v.cipher << ": " << plain.error().toStdString();
    EXPECT_EQ(plain.value(), QString::fromUtf8(v.plain));
  }
  // The long text is 3000 bytes in UTF-8 and spans many blocks. The last one guards the leading
  // U+FEFF, which Qt's UTF-8 decoding can drop.
  const QString texts[] = {
      QStringLiteral("{\"api\":[\"http://127.0.0.1:18081/\"],\"cdn\":\"\",\"domain\":\"\",\"backApi\":[]}"),
      QStringLiteral("13800138000"),
      QStringLiteral("斗罗大陆 第二部\n换行\t与 emoji 😀"),
      QString(1000, QChar(u'漫')),
      QString(QChar(0xFEFF)) + QStringLiteral("starts with a byte order mark"),
  };
  for (const QString& text : texts) {
    const Result<QString> back = AesUtils::decrypt(AesUtils::encrypt(text));
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(back.value(), text);
  }
}

TEST(AesUtils, DecryptFailsCleanlyOnBadInput) {
  struct Case {
    const char* cipher;
    const char* why;
  };
  // An empty cipher text is an error and not an empty result, because even the empty text encrypts
  // to one full block.
  const Case cases[] = {
      {"not base64!", "characters outside the alphabet"},
      {"nJmjGdyxaB03L/Vvp3xTyA", "missing padding"},
      {"nJmj GdyxaB03L/Vvp3xTyA==", "a blank inside"},
      {"nJmjGdyxaB03L_Vvp3xTyA==", "the URL alphabet"},
      {"nJmj=dyxaB03L/Vvp3xTyA==", "padding inside"},
      {"", "nothing at all"},
      {"AAAA", "3 bytes"},
      {"nJmjGdyxaB03L/Vvp3xTyAAA", "17 bytes"},
      {"LGK+IFUEGEam3Yq49XJySA==", "a block without valid padding"},
      {"79LEPGPYIMbBExw7KPvyCQ==", "bytes ff fe 80 'abc'"},
      {"OwOym+xKB7sXWJyCm3Ra2w==", "the overlong form c0 af"},
      {"9haIau/hTtFK7BRg8z6RHA==", "an encoded surrogate ed a0 80"},
  };
  for (const Case& c : cases) {
    const Result<QString> plain = AesUtils::decrypt(QString::fromLatin1(c.cipher));
    EXPECT_FALSE(plain.ok()) << c.why;
    EXPECT_FALSE(plain.error().isEmpty()) << c.why;
  }
  // Kept out of the table because its entries pass through fromLatin1, which cannot produce this
  // character.
  EXPECT_FALSE(AesUtils::decrypt(QStringLiteral("nJmjGdyxaB03L/Vvp3xTyA==漫")).ok()) << "a character beyond Latin-1";
}

TEST(AesUtils, EachFailureSaysWhatWasWrong) {
  // Each comparison sets one stage against the next: Base64 form against length, length against
  // padding, padding against UTF-8.
  EXPECT_NE(AesUtils::decrypt(QStringLiteral("@@@@")).error(), AesUtils::decrypt(QStringLiteral("AAAA")).error());
  EXPECT_NE(AesUtils::decrypt(QStringLiteral("AAAA")).error(),
            AesUtils::decrypt(QStringLiteral("LGK+IFUEGEam3Yq49XJySA==")).error());
  EXPECT_NE(AesUtils::decrypt(QStringLiteral("LGK+IFUEGEam3Yq49XJySA==")).error(),
            AesUtils::decrypt(QStringLiteral("79LEPGPYIMbBExw7KPvyCQ==")).error());
}

}  // namespace
