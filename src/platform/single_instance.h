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
    first,       // this copy runs: it holds the lock and listens
    handedOver,  // another copy runs and has the files: this one ends
    unguarded,   // the lock could not be had nor the copy holding it reached: runs alone
  };

  // The lock lives in `profileFolder` (made when missing).
  explicit SingleInstance(QString profileFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock, or hands `files` (made absolute here) to the copy holding it.
  Role start(const QStringList& files);
  const QString& errorString() const { return error_; }

  // The local socket's name for a profile folder; tests wait for it.
  static QString serverName(const QString& profileFolder);
  static QString lockPath(const QString& profileFolder);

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
