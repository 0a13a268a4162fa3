#pragma once
// Seals small secrets (the sign-in token) so that only the same user on the same
// machine can read them back. Windows has per-user data protection for this;
// elsewhere the seal is AES-GCM under a per-user key kept in the desktop keyring,
// or, where no keyring answers, in a key file that only its owner may read.

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

class SecretProtector {
 public:
  virtual ~SecretProtector() = default;

  // Finds the key where it is kept, before the first `unprotect`; bounded in time.
  // Without it `unprotect` knows only a key on disk.
  virtual QCoro::Task<> open() { co_return; }

  // The sealed bytes, or nullopt when no seal could be made (no key could be stored).
  virtual QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) = 0;

  // The plain bytes, or nullopt for bytes that are damaged, forged or sealed under
  // another key, and when the key is missing or unreadable.
  virtual std::optional<QByteArray> unprotect(QByteArrayView sealed) = 0;

  // This platform's protector; `folder` holds its key file where it needs one.
  static std::unique_ptr<SecretProtector> create(const QString& folder);
};

}  // namespace platform
