#pragma once
// AES-256-GCM seal under a random key kept in a file of mode 0600. A key file that
// others may read, or that is not a plain file of the right size, is not used.

#include "platform/secret_protector.h"

namespace platform {

class AesGcmProtector final : public SecretProtector {
 public:
  explicit AesGcmProtector(QString keyPath);

  std::optional<QByteArray> protect(QByteArrayView plain) override;
  std::optional<QByteArray> unprotect(QByteArrayView sealed) override;

  static constexpr int kKeyBytes = 32;
  static constexpr int kNonceBytes = 12;
  static constexpr int kTagBytes = 16;

 private:
  std::optional<QByteArray> readKey() const;
  std::optional<QByteArray> makeKey() const;

  QString m_keyPath;
  mutable std::optional<QByteArray> m_key;  // read once
};

}  // namespace platform
