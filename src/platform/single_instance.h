#pragma once
// One running copy of the client per profile. The first launch takes the
// profile's lock and listens on a local socket; a later launch on the same
// profile hands its files to that copy over the socket and ends, so that two
// copies never write one database and one preferences file.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

namespace platform {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    first,              // this copy runs: it holds the lock (and listens, unless errorString says why not)
    handedOver,         // another copy runs and has the files: this one ends
    notAnswering,       // another copy holds the lock but never took the files: this one ends
    profileUnwritable,  // the lock cannot be made in the profile folder: this one ends
  };

  // The lock lives in `profileFolder` (made when missing).
  explicit SingleInstance(QString profileFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock, or hands `files` (made absolute here) to the copy holding it.
  // A copy that holds the lock keeps every other copy off the profile, however
  // long it does not answer: two copies would write one database.
  Role start(const QStringList& files);
  const QString& errorString() const { return error_; }

  // The local socket's name for a profile folder; tests wait for it.
  static QString serverName(const QString& profileFolder);
  static QString lockPath(const QString& profileFolder);
  const QString& profileFolder() const { return profile_; }

  // Longest wait for the running copy to take the files.
  static constexpr int kHandOverMs = 10'000;

 signals:
  // In the running copy: another launch handed over these files (perhaps none)
  // and asks for the window.
  void activated(const QStringList& files);

 private:
  bool listen();
  bool handOver(const QStringList& files);
  void onConnection();

  QString profile_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  QString error_;
};

}  // namespace platform
