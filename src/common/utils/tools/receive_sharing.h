#pragma once
// Files opened with the client, handed over as lists of paths. On the desktop
// they come on the command line; lists handed over before anybody listens are
// kept and delivered when the listener comes, so the files given at launch reach
// the shell once its tabs have loaded. Interface thread only.

#include <QStringList>

#include <functional>

class ReceiveSharing {
 public:
  using Listener = std::function<void(const QStringList& paths)>;

  // Subscribes `listener` to the lists of files, kept ones first. Once per run: a
  // later call does nothing. Lists reach the listener from the event loop, after
  // the step that handed them over.
  static void listen(Listener listener);
  static bool isListening();

  // The platform's side: a list of files opened with the client.
  static void share(const QStringList& paths);

  // Tests: forgets the listener and the kept lists.
  static void reset();
};
