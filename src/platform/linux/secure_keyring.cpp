#include "platform/linux/secure_keyring.h"

#include "platform/clock.h"

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <QDebug>

#include <memory>

namespace platform {
namespace {

// Set once a call went unanswered; qtkeychain's queue is held by it for the rest of the run.
bool g_unanswered = false;

// Starts `job` and waits for its end; false when it did not end in time.
QCoro::Task<bool> finished(QKeychain::Job* job) {
  // The job ends itself once it has finished, also when that is after the wait gave up.
  job->setAutoDelete(true);
  job->start();
  const auto ended = co_await qCoro(job, &QKeychain::Job::finished,
                                    std::chrono::milliseconds(Clock::peerTimerMs(SecureKeyring::kAnswerTimeoutMs)));
  if (!ended) {
    g_unanswered = true;
    qInfo().noquote() << "keyring: no answer in time; using the key file for this run";
  }
  co_return ended.has_value();
}

}  // namespace

SecureKeyring::SecureKeyring(QString service) : service_(std::move(service)) {}

QCoro::Task<SecureKeyring::Read> SecureKeyring::read(QString name) {
  if (g_unanswered) co_return Read{};
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(name);
  // Shared: a job that answers after the wait gave up must not write into a frame that has gone.
  auto read = std::make_shared<Read>();
  QObject::connect(job, &QKeychain::Job::finished, job, [read, job] {
    if (job->error() == QKeychain::NoError) {
      *read = Read{Status::found, job->binaryData()};
    } else if (job->error() == QKeychain::EntryNotFound) {
      *read = Read{Status::absent, {}};
    } else {
      qInfo().noquote() << "keyring: cannot read the key:" << job->errorString();
    }
  });
  if (!co_await finished(job)) co_return Read{};
  co_return *read;
}

QCoro::Task<bool> SecureKeyring::write(QString name, QByteArray secret) {
  if (g_unanswered) co_return false;
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(name);
  job->setBinaryData(secret);
  auto stored = std::make_shared<bool>(false);
  QObject::connect(job, &QKeychain::Job::finished, job, [stored, job] {
    *stored = job->error() == QKeychain::NoError;
    if (!*stored) qInfo().noquote() << "keyring: cannot store the key:" << job->errorString();
  });
  if (!co_await finished(job)) co_return false;
  co_return *stored;
}

}  // namespace platform
