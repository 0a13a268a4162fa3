#pragma once
// AES-256-GCM seal under a random key. The key lives in the desktop keyring where
// one answers; else in a file of mode 0600 (a key file that others may read, or
// that is not a plain file of the right size, is not used). A key file found while
// a keyring answers moves into the keyring and the file goes: it holds the key
// of the newest seal, made while no keyring answered. The sealed form does not
// depend on where the key lives.

#include "platform/linux/secure_keyring.h"
#include "platform/secret_protector.h"

namespace platform {

class AesGcmProtector final : public SecretProtector {
 public:
  // `keyring`: where the key is kept when one answers; null for the key file alone.
  explicit AesGcmProtector(QString keyPath, std::unique_ptr<SecureKeyring> keyring = nullptr);

  QCoro::Task<> open() override;
  QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) override;
  std::optional<QByteArray> unprotect(QByteArrayView sealed) override;

  static constexpr int kKeyBytes = 32;
  static constexpr int kNonceBytes = 12;
  static constexpr int kTagBytes = 16;

 private:
  std::optional<QByteArray> readKeyFile() const;
  bool writeKeyFile(const QByteArray& key) const;
  QString keyringName() const { return m_keyPath; }

  QString m_keyPath;
  std::unique_ptr<SecureKeyring> m_keyring;
  bool m_opened = false;
  bool m_keyringAnswers = false;
  std::optional<QByteArray> m_key;  // found or made once
};

}  // namespace platform
