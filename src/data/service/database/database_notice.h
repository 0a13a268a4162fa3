#pragma once
// What the database layer tells the interface from its own thread: that a
// statement waits for a lock another program holds, that a damaged file was set
// aside for a new one, that a write failed. Heard on the interface thread.

#include <QObject>
#include <QString>

class DatabaseNotice : public QObject {
  Q_OBJECT

 public:
  static DatabaseNotice& instance();

  // From any thread; each is emitted once per report on the interface thread.
  static void reportLockWait();
  static void reportDamageKept();
  static void reportWriteFailed(const QString& message);

 signals:
  void lockWaitBegan();
  // LocalDatabase::takeKeptDamaged answers where the file went (once, to whoever asks first).
  void damageKept();
  void writeFailed(const QString& message);

 private:
  DatabaseNotice();
};
