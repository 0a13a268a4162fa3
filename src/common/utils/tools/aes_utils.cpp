#include "common/utils/tools/aes_utils.h"

#include "build_settings.h"
#include "platform/logger.h"

#include <QByteArray>
#include <QStringDecoder>

#include <openssl/evp.h>

#include <memory>
#include <string_view>

namespace {

constexpr int kBlock = 16;

constexpr bool isBase64Of16Bytes(std::string_view text) {
  if (text.size() != 24 || text.substr(22) != "==") return false;
  for (const char c : text.substr(0, 22)) {
    const bool alphabet =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!alphabet) return false;
  }
  return true;
}
static_assert(isBase64Of16Bytes(build_settings::kAesKey), "the AES key setting must be 16 bytes in Base64");
static_assert(isBase64Of16Bytes(build_settings::kAesIv), "the AES vector setting must be 16 bytes in Base64");

QByteArray settingBytes(std::string_view base64) {
  return QByteArray::fromBase64(QByteArray(base64.data(), qsizetype(base64.size())));
}

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Runs the whole cipher over `input`; none when OpenSSL refuses (for decryption: bad padding).
std::optional<QByteArray> run(bool encrypting, const QByteArray& input) {
  static const QByteArray key = settingBytes(build_settings::kAesKey);
  static const QByteArray iv = settingBytes(build_settings::kAesIv);
  Cipher ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypting ? 1 : 0) != 1) return std::nullopt;
  QByteArray out(input.size() + kBlock, Qt::Uninitialized);
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.constData()),
                       int(input.size())) != 1) {
    return std::nullopt;
  }
  if (EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1) return std::nullopt;
  out.truncate(written + last);
  return out;
}

}  // namespace

QString AesUtils::encrypt(const QString& text) {
  const std::optional<QByteArray> cipher = run(true, text.toUtf8());
  if (!cipher) {
    // Only an exhausted OpenSSL gets here; callers then send an empty text, which the service refuses.
    logger().error(QStringLiteral("AES encryption failed"));
    return QString();
  }
  return QString::fromLatin1(cipher->toBase64());
}

Result<QString> AesUtils::decrypt(const QString& text) {
  const QByteArray base64 = text.toLatin1();
  const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
  // Standard Base64 only: the alphabet with "+" and "/", "=" padding, nothing else.
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || base64.size() % 4 != 0) {
    return Result<QString>::failure(QStringLiteral("The cipher text is not Base64"));
  }
  const QByteArray& cipher = decoded.decoded;
  if (cipher.isEmpty() || cipher.size() % kBlock != 0) {
    return Result<QString>::failure(QStringLiteral("The cipher text is not a whole number of 16-byte blocks"));
  }
  const std::optional<QByteArray> plain = run(false, cipher);
  if (!plain) return Result<QString>::failure(QStringLiteral("The cipher text has a wrong padding"));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString decodedText = utf8.decode(*plain);
  if (utf8.hasError()) return Result<QString>::failure(QStringLiteral("The plain text is not UTF-8"));
  return Result<QString>::success(std::move(decodedText));
}
