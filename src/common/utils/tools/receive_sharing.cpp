/*
 * Keeps lists of paths until a listener subscribes, then passes each one on through a zero-delay
 * timer, so the listener runs neither inside share nor inside listen. All calls work on one static
 * state, whose generation number is copied into each queued delivery and compared when the timer
 * fires.
 */
#include "common/utils/tools/receive_sharing.h"

#include <QCoreApplication>
#include <QList>
#include <QTimer>

namespace {

struct State {
  ReceiveSharing::Listener listener;
  QList<QStringList> kept;
  quint64 generation = 0;  // a reset drops deliveries already on their way
};

State& state() {
  static State s;
  return s;
}

void deliverLater(QStringList paths) {
  const quint64 generation = state().generation;
  QTimer::singleShot(0, QCoreApplication::instance(), [paths = std::move(paths), generation] {
    if (generation == state().generation && state().listener) state().listener(paths);
  });
}

}  // namespace

void ReceiveSharing::listen(Listener listener) {
  if (state().listener || !listener) return;
  state().listener = std::move(listener);
  // Takes the lists out before queueing them, so a kept list is queued only once.
  const QList<QStringList> kept = std::exchange(state().kept, {});
  for (const QStringList& paths : kept) deliverLater(paths);
}

bool ReceiveSharing::isListening() { return static_cast<bool>(state().listener); }

void ReceiveSharing::share(const QStringList& paths) {
  if (state().listener) {
    deliverLater(paths);
  } else {
    state().kept.append(paths);
  }
}

void ReceiveSharing::reset() {
  state().listener = nullptr;
  state().kept.clear();
  ++state().generation;
}
