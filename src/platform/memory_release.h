#pragma once
// How the process's allocator gives memory back to the system.

#include <QObject>

class QTimer;

namespace platform {

// Large blocks (decoded pictures, reply bodies) go back to the system when freed.
// Set once at start-up.
void releaseLargeBlocksToSystem();

// Small blocks freed after a burst of work (replies read, pictures decoded and
// evicted) stay resident in the allocator's per-thread heaps: scrolling a long
// list of covers left a dozen megabytes that were free yet counted against the
// process; so did the pages of font files mapped while its text was drawn.
// Handing them back costs several milliseconds and makes pages reused soon after
// fault again, so it is done once the work has been quiet for a while, on the pool.
class FreedMemoryReturn : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kQuietMs = 1000;

  static FreedMemoryReturn& instance();
  explicit FreedMemoryReturn(QObject* parent = nullptr);

  // Work that freed memory just ended: memory goes back once `kQuietMs` pass
  // without another such note.
  void noteChurn();
  // A return is waited for or under way.
  bool isPending() const;

 signals:
  void returned();

 private:
  void start();

  QTimer* quiet_;
  bool running_ = false;
  bool churnWhileRunning_ = false;
};

}  // namespace platform
