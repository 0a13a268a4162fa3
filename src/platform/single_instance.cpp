#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace platform {

namespace {

// A hand-over is a length (4 bytes, big-endian) and a JSON array of paths; the
// running copy answers one byte once it has them.
constexpr qint64 kMaxMessage = 1 << 20;
constexpr char kTaken = '+';

QByteArray frame(const QStringList& files) {
  const QByteArray body = QJsonDocument(QJsonArray::fromStringList(files)).toJson(QJsonDocument::Compact);
  QByteArray message(4, '\0');
  qToBigEndian<quint32>(quint32(body.size()), message.data());
  return message + body;
}

// The paths of a whole message, or none while it is incomplete; `bad` when it cannot be one.
std::optional<QStringList> unframe(const QByteArray& buffer, bool& bad) {
  bad = false;
  if (buffer.size() < 4) return std::nullopt;
  const quint32 length = qFromBigEndian<quint32>(buffer.constData());
  if (length > kMaxMessage) {
    bad = true;
    return std::nullopt;
  }
  if (buffer.size() < 4 + qint64(length)) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(buffer.mid(4, length), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    bad = true;
    return std::nullopt;
  }
  QStringList files;
  for (const QJsonValue& value : document.array()) {
    if (!value.isString()) {
      bad = true;
      return std::nullopt;
    }
    files << value.toString();
  }
  return files;
}

}  // namespace

SingleInstance::SingleInstance(QString profileFolder, QObject* parent)
    : QObject(parent), profile_(QDir::cleanPath(QFileInfo(profileFolder).absoluteFilePath())) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

QString SingleInstance::lockPath(const QString& profileFolder) {
  return QDir::cleanPath(QFileInfo(profileFolder).absoluteFilePath()) + QStringLiteral("/orvelle.lock");
}

QString SingleInstance::serverName(const QString& profileFolder) {
  // A short name in the system's socket folder: a profile's own path may be too
  // long for a socket address. The user id keeps accounts apart.
  const QByteArray profile = QDir::cleanPath(QFileInfo(profileFolder).absoluteFilePath()).toUtf8();
  QString name = QStringLiteral("orvelle-") +
                 QString::fromLatin1(QCryptographicHash::hash(profile, QCryptographicHash::Sha256).toHex().left(24));
#ifdef Q_OS_UNIX
  name += QLatin1Char('-') + QString::number(::getuid());
#endif
  return name;
}

SingleInstance::Role SingleInstance::start(const QStringList& files) {
  QDir().mkpath(profile_);
  lock_ = std::make_unique<QLockFile>(lockPath(profile_));
  // Only a holder that is gone leaves a stale lock, however long the client runs.
  lock_->setStaleLockTime(0);
  QStringList absolute;
  for (const QString& file : files) absolute << QFileInfo(file).absoluteFilePath();
  const QDeadlineTimer deadline(kHandOverMs);
  for (;;) {
    if (lock_->tryLock(0)) {
      // Unreachable, this copy still runs alone: later ones find the lock held.
      listen();
      return Role::first;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
      error_ = QStringLiteral("cannot make the lock file %1").arg(lockPath(profile_));
      return Role::profileUnwritable;
    }
    // The lock is tried once more after the last hand-over: the holder may have ended meanwhile.
    if (deadline.hasExpired()) break;
    if (handOver(absolute)) return Role::handedOver;
    // The holder may still be starting (not listening yet) or just ending: again.
    QThread::msleep(50);
  }
  error_ = QStringLiteral("the running copy of this profile did not answer");
  return Role::notAnswering;
}

bool SingleInstance::listen() {
  const QString name = serverName(profile_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a copy that was killed: ours now, since we hold the lock.
  QLocalServer::removeServer(name);
  if (!server_->listen(name)) {
    error_ = QStringLiteral("cannot listen on %1: %2").arg(name, server_->errorString());
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
  return true;
}

bool SingleInstance::handOver(const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(serverName(profile_));
  if (!socket.waitForConnected(500)) return false;
  socket.write(frame(files));
  if (!socket.waitForBytesWritten(kHandOverMs)) return false;
  // Done once the running copy says it has them; a copy that is ending says nothing.
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(kHandOverMs)) return false;
  }
  char answer = 0;
  return socket.read(&answer, 1) == 1 && answer == kTaken;
}

void SingleInstance::onConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    // A peer that says nothing is let go.
    QTimer::singleShot(kHandOverMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      bool bad = false;
      const std::optional<QStringList> files = unframe(*buffer, bad);
      if (bad) {
        socket->abort();
        return;
      }
      if (!files) return;
      socket->write(&kTaken, 1);
      socket->flush();
      socket->disconnectFromServer();
      emit activated(*files);
    });
  }
}

}  // namespace platform
