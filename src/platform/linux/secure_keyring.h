#pragma once
// The desktop keyring (the Secret Service, through qtkeychain): one secret per
// name. Every call is bounded: a keyring that does not answer in time counts as
// none, and is not asked again in this run (qtkeychain runs its calls one after
// another, so a call left hanging would hold every later one). Interface thread.

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

namespace platform {

class SecureKeyring {
 public:
  enum class Status {
    found,        // the keyring holds the secret
    absent,       // the keyring answered: no such secret
    unavailable,  // no keyring answered (none on the bus, locked, refused, too slow)
  };
  struct Read {
    Status status = Status::unavailable;
    QByteArray secret;
  };

  // The longest wait for one answer of the keyring.
  static constexpr qint64 kAnswerTimeoutMs = 3000;

  // `service`: the name the client's secrets are kept under.
  explicit SecureKeyring(QString service);

  QCoro::Task<Read> read(QString name);
  // True once the keyring holds `secret` under `name`.
  QCoro::Task<bool> write(QString name, QByteArray secret);

 private:
  QString service_;
};

}  // namespace platform
